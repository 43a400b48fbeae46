/*
 * Splits marked-up text into runs that each have one style. ParseRichText offers each bracketed
 * piece to Parser::Tag and passes other characters to Text; a piece that Tag refuses stays in the
 * text as typed. Characters wait in `pending_` until a style change or the end of the text flushes
 * them into a run. A tag left open lasts to the end.
 */
#include "ui/RichTextParser.h"

#include <array>
#include <charconv>
#include <cstdlib>
#include <optional>
#include <string>
#include <utility>

namespace ts {
namespace {

// Takes #RRGGBB, #RRGGBBAA or one of the names below, optionally in double quotes. Names must
// match exactly, so "Red" is refused.
std::optional<Color> ParseColor(std::string_view v) {
    if (v.size() >= 2 && v.front() == '"' && v.back() == '"') v = v.substr(1, v.size() - 2);
    if (!v.empty() && v[0] == '#' && (v.size() == 7 || v.size() == 9)) {
        // Alpha starts at 1 because the six-digit form does not set it.
        float c[4] = {1, 1, 1, 1};
        // Reads one pair of digits per channel: a length of 7 gives i = 0 to 2, and a length of 9
        // gives 0 to 3.
        for (size_t i = 0; i * 2 + 1 < v.size(); ++i) {
            unsigned byte = 0;
            auto [end, ec] = std::from_chars(v.data() + 1 + i * 2, v.data() + 3 + i * 2, byte, 16);
            // Both digits must be used up: for "1g" from_chars succeeds but stops after the 1, and
            // the end check refuses it.
            if (ec != std::errc() || end != v.data() + 3 + i * 2) return std::nullopt;
            c[i] = float(byte) / 255.f;
        }
        return Color{c[0], c[1], c[2], c[3]};
    }
    static const std::array<std::pair<std::string_view, Color>, 12> names{{
        {"red", {1, 0, 0, 1}},
        {"green", {0, 0.5f, 0, 1}},
        {"blue", {0, 0, 1, 1}},
        {"white", {1, 1, 1, 1}},
        {"black", {0, 0, 0, 1}},
        {"yellow", {1, 0.92f, 0.016f, 1}},
        {"cyan", {0, 1, 1, 1}},
        {"magenta", {1, 0, 1, 1}},
        {"orange", {1, 0.65f, 0, 1}},
        {"purple", {0.5f, 0, 0.5f, 1}},
        {"grey", {0.5f, 0.5f, 0.5f, 1}},
        {"gray", {0.5f, 0.5f, 0.5f, 1}},
    }};
    for (const auto& [n, c] : names)
        if (n == v) return c;
    return std::nullopt;
}

// Tracks the open tags and builds the runs. Bold and italic are counters, while colours and sizes
// are separate stacks, so tags of different kinds may close in any order. Each style change must
// come after Flush, or the waiting text would take the new style. The parser keeps references to
// the base style and the output, which must outlive it.
class Parser {
public:
    // `first_` marks where this parser's runs begin, so Flush does not merge text into runs
    // already in the output.
    Parser(const TextRun& base, std::vector<TextRun>& out) : base_(base), out_(out), first_(out.size()) {}

    // Applies a tag (the text between < and >); false when it is not one.
    bool Tag(std::string_view tag) {
        if (tag == "b" || tag == "i") {
            Flush();
            // Counting depth keeps the y bold in <b><b>x</b>y</b>.
            ++(tag == "b" ? bold_ : italic_);
            return true;
        }
        if (tag == "/b" || tag == "/i") {
            int& depth = tag == "/b" ? bold_ : italic_;
            // A closing tag with nothing open is refused and shows as text. Bold that comes from
            // the base style is not counted here, so it cannot be closed.
            if (depth == 0) return false;
            Flush();
            --depth;
            return true;
        }
        if (tag.starts_with("color=")) {
            std::optional<Color> c = ParseColor(tag.substr(6));
            if (!c) return false;
            Flush();
            // Scaling by the base alpha lets coloured parts fade with the rest: alpha 0.5 on a
            // base of 0.5 gives 0.25.
            c->a *= base_.color.a;
            colors_.push_back(*c);
            return true;
        }
        if (tag.starts_with("size=")) {
            std::optional<float> s = ParseSize(tag.substr(5));
            if (!s) return false;
            Flush();
            sizes_.push_back(*s);
            return true;
        }
        if (tag == "/color") return Pop(colors_);
        if (tag == "/size") return Pop(sizes_);
        return false;
    }

    void Text(char c) { pending_ += c; }

    void Flush() {
        if (pending_.empty()) return;
        TextRun r;
        r.color = colors_.empty() ? base_.color : colors_.back();
        r.size = sizes_.empty() ? base_.size : sizes_.back();
        r.bold = base_.bold || bold_ > 0;
        r.italic = base_.italic || italic_ > 0;
        // Joins text to the previous run when the style is the same: a<b></b>c becomes the single
        // run "ac".
        if (out_.size() > first_) {
            TextRun& last = out_.back();
            if (last.color == r.color && last.size == r.size && last.bold == r.bold && last.italic == r.italic) {
                last.text += pending_;
                pending_.clear();
                return;
            }
        }
        r.text = std::move(pending_);
        // A moved-from string has no specified content, so it is cleared before it gathers more
        // text.
        pending_.clear();
        out_.push_back(std::move(r));
    }

private:
    template <class Stack>
    bool Pop(Stack& stack) {
        if (stack.empty()) return false;
        Flush();
        stack.pop_back();
        return true;
    }

    // A percentage is of the base size, not of the enclosing size tag: with a base of 20, "150%"
    // is 30 at any depth.
    std::optional<float> ParseSize(std::string_view v) const {
        bool percent = !v.empty() && v.back() == '%';
        if (percent) v.remove_suffix(1);
        // Plain decimal digits only, as from_chars takes them; strtof because the web build's C++
        // library has no from_chars for floats (the program never changes the C locale).
        if (v.empty() || v.find_first_not_of("0123456789.eE+-") != std::string_view::npos || v[0] == '+' ||
            v[0] == 'e' || v[0] == 'E')
            return std::nullopt;
        const std::string text(v);
        char* end = nullptr;
        const float n = std::strtof(text.c_str(), &end);
        // Text such as "1.2.3" passes the character check but stops strtof early, so it is refused
        // here, as are zero and negative sizes.
        if (end != text.c_str() + text.size() || !(n > 0)) return std::nullopt;
        return percent ? base_.size * n / 100 : n;
    }

    const TextRun& base_;
    std::vector<TextRun>& out_;
    size_t first_;
    std::string pending_;
    std::vector<Color> colors_;
    std::vector<float> sizes_;
    int bold_ = 0, italic_ = 0;
};

}  // namespace

void ParseRichText(std::string_view text, const TextRun& base, std::vector<TextRun>& out) {
    Parser p(base, out);
    size_t i = 0;
    while (i < text.size()) {
        // A '<' with no '>' after it is ordinary text.
        size_t close = text[i] == '<' ? text.find('>', i + 1) : std::string_view::npos;
        if (close != std::string_view::npos && p.Tag(text.substr(i + 1, close - i - 1))) {
            i = close + 1;
            continue;
        }
        // After a refused tag only the '<' is taken as text, and the scan goes on from the next
        // character. In "a < b <b>c" the first '<' is thus kept, and the real tag is still found.
        p.Text(text[i]);
        ++i;
    }
    // Without this the text after the last tag would be lost.
    p.Flush();
}

}  // namespace ts
