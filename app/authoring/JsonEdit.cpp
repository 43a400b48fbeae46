/*
 * Indexes a JSON text by pointer once, queues changes as byte ranges of that text, and splices
 * them in at the end. The constructor's Scan fills the map from pointers to offsets. The editing
 * methods look a place up there and queue an edit; the text and the offsets stay as they were, so
 * a later edit does not see an earlier one, and a member just added cannot be found. Apply then
 * copies the untouched stretches and puts the new text between them. New values come in as
 * finished JSON text, which Compact and NewList can make.
 */
#include "authoring/JsonEdit.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace ts {
namespace {

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// The fewest digits that read back as `v` (std::to_chars of a double is missing from the web
// build's library).
std::string Shortest(double v) {
    // Seventeen significant digits tell any two doubles apart, so the loop ends with a text that
    // reads back exactly. 0.125 is tried as 0.1, then 0.12, and stops at 0.125.
    char buf[64];
    for (int digits = 1; digits <= 17; ++digits) {
        std::snprintf(buf, sizeof buf, "%.*g", digits, v);
        if (std::strtod(buf, nullptr) == v) break;
    }
    return buf;
}

// A float in the fewest digits that read back within two steps of the float's precision: what
// float arithmetic made 81.899994 is written 81.9.
std::string FloatText(float f) {
    // The gap to the next float up. Near 81.9 it is about 0.0000076, so 81.899994, one gap below
    // the float nearest 81.9, passes at three digits.
    const float step = std::abs(std::nextafter(f, INFINITY) - f);
    char buf[64];
    // Never fewer digits than the whole part has, which %g would write as 7e+01.
    const int whole = std::abs(f) >= 1 ? int(std::floor(std::log10(std::abs(double(f))))) + 1 : 1;
    // 70 has two whole digits, so the loop starts at %.2g and writes 70. Nine digits identify any
    // float, hence the upper limit.
    for (int digits = std::min(whole, 9); digits <= 9; ++digits) {
        std::snprintf(buf, sizeof buf, "%.*g", digits, double(f));
        if (std::abs(std::strtof(buf, nullptr) - f) <= 2 * step) break;
    }
    return buf;
}

std::string NumberText(double d) {
    // JSON has no way to write infinity or NaN.
    if (!std::isfinite(d)) return "null";
    d += 0.0;  // -0 reads as 0
    const float f = float(d);
    // A double that came from a float survives the trip through float unchanged:
    // 0.8999999761581421 does, and is written 0.9. One that needs the full precision keeps as many
    // digits as it takes to read back.
    return double(f) == d ? FloatText(f) : Shortest(d);
}

}  // namespace

JsonEdit::JsonEdit(std::string text) : text_(std::move(text)) {
    const size_t start = text_.starts_with("\xEF\xBB\xBF") ? 3 : 0;  // a byte-order mark, which the parser skips too
    // The root has the empty pointer. Offsets count from the first byte of the text, mark
    // included, so Apply copies the mark through.
    Scan(SkipSpace(start), "");
}

size_t JsonEdit::SkipSpace(size_t at) const {
    while (at < text_.size() && IsSpace(text_[at])) ++at;
    return at;
}

size_t JsonEdit::StringEnd(size_t at) const {
    for (size_t i = at + 1; i < text_.size(); ++i) {
        if (text_[i] == '\\') ++i;
        else if (text_[i] == '"') return i + 1;
    }
    return text_.size();
}

// Records the value at `at` and, by calling itself, everything inside it, each under its own
// pointer. `at` must already be past any spacing.
size_t JsonEdit::Scan(size_t at, const std::string& pointer) {
    Node n;
    n.begin = at;
    if (at >= text_.size()) return at;
    const char c = text_[at];
    if (c == '{' || c == '[') {
        n.kind = c;
        const char close = c == '{' ? '}' : ']';
        size_t i = SkipSpace(at + 1);
        for (size_t index = 0; i < text_.size() && text_[i] != close; ++index) {
            n.parts.push_back(i);
            std::string step;
            if (c == '{') {
                const size_t keyEnd = StringEnd(i);
                // Without its two quotes: a key "ab" from 10 to 14 gives the two bytes from 11.
                std::string_view raw(text_.data() + i + 1, keyEnd - i - 2);
                step = PointerStep(raw.find('\\') == std::string_view::npos
                                       ? std::string(raw)
                                       : nlohmann::json::parse(text_.substr(i, keyEnd - i)).get<std::string>());
                i = SkipSpace(SkipSpace(keyEnd) + 1);  // past the colon
            } else {
                step = "/" + std::to_string(index);
            }
            const size_t valueEnd = Scan(i, pointer + step);
            n.partEnds.push_back(valueEnd);
            i = SkipSpace(valueEnd);
            if (i < text_.size() && text_[i] == ',') i = SkipSpace(i + 1);
        }
        // `i` stands on the closing bracket here, and the range includes it.
        n.end = std::min(i + 1, text_.size());
    } else if (c == '"') {
        n.end = StringEnd(at);
    } else {
        size_t i = at;
        while (i < text_.size() && !IsSpace(text_[i]) && text_[i] != ',' && text_[i] != ']' && text_[i] != '}') ++i;
        n.end = i;
    }
    const size_t end = n.end;
    // When a key occurs twice in an object, the later value's range is the one kept.
    nodes_[pointer] = std::move(n);
    return end;
}

// The map gains entries only while the constructor runs, so the node found stays put while edits
// are queued.
const JsonEdit::Node* JsonEdit::Find(const std::string& pointer) const {
    auto it = nodes_.find(pointer);
    return it == nodes_.end() ? nullptr : &it->second;
}

bool JsonEdit::IsObject(const std::string& pointer) const {
    const Node* n = Find(pointer);
    return n && n->kind == '{';
}
bool JsonEdit::IsArray(const std::string& pointer) const {
    const Node* n = Find(pointer);
    return n && n->kind == '[';
}
size_t JsonEdit::Size(const std::string& pointer) const {
    const Node* n = Find(pointer);
    return n ? n->parts.size() : 0;
}

// Walks back over the white space to the comma or the opening bracket. For the second part of [1,
// 2] that is two spaces.
std::string JsonEdit::SpaceBefore(const Node& n, size_t part) const {
    size_t start = n.parts[part];
    while (start > n.begin + 1 && IsSpace(text_[start - 1])) --start;
    return text_.substr(start, n.parts[part] - start);
}

// Takes the last part's spacing, not the first's, since the first follows a bracket and may be
// spaced otherwise, as in [1, 2].
std::string JsonEdit::SpaceAfterComma(const Node& n) const {
    if (n.parts.size() >= 2) return SpaceBefore(n, n.parts.size() - 1);
    // One part: spaced like it when it stands on a line of its own, else as ", " would.
    const std::string first = n.parts.empty() ? "" : SpaceBefore(n, 0);
    return first.find('\n') != std::string::npos ? first : " ";
}

void JsonEdit::Add(size_t begin, size_t end, std::string text) {
    edits_.push_back({begin, end, std::move(text), edits_.size()});
}

// Covers just the value's own bytes, so the key, the comma and the spacing around it stay. A
// pointer that names nothing is ignored.
void JsonEdit::Replace(const std::string& pointer, std::string value) {
    if (const Node* n = Find(pointer)) Add(n->begin, n->end, std::move(value));
}

// `key` is the plain key, neither quoted nor escaped as a pointer step; `value` goes in as it is.
void JsonEdit::AddMember(const std::string& pointer, const std::string& key, std::string value) {
    const Node* n = Find(pointer);
    if (!n || n->kind != '{') return;
    const std::string quoted = Compact(key);
    if (n->parts.empty()) {
        Add(n->begin + 1, n->begin + 1, quoted + ": " + value);
        return;
    }
    // Spaced like the last member: before its key, and between its key and its value.
    const size_t last = n->parts.size() - 1;
    // Copies everything from the end of the last key to its value, so an object written "a" : 1
    // gets its new member with " : " too.
    const size_t keyEnd = StringEnd(n->parts[last]);
    const size_t valueBegin = SkipSpace(SkipSpace(keyEnd) + 1);
    const std::string colon = text_.substr(keyEnd, valueBegin - keyEnd);
    // Goes in right after the last value, so the spacing before the closing brace ends up behind
    // the new member. Several additions to one object share this offset and come out in the order
    // of the calls.
    Add(n->partEnds[last], n->partEnds[last], "," + SpaceAfterComma(*n) + quoted + colon + value);
}

void JsonEdit::RemoveMember(const std::string& pointer, const std::string& key) {
    const Node* n = Find(pointer);
    if (!n || n->kind != '{') return;
    for (size_t i = 0; i < n->parts.size(); ++i) {
        const size_t keyEnd = StringEnd(n->parts[i]);
        // Compared after parsing, so a key spelled with escapes still matches.
        if (nlohmann::json::parse(text_.substr(n->parts[i], keyEnd - n->parts[i])) != key) continue;
        // Taking b out of {"a": 1, "b": 2, "c": 3} cuts from after 1 to after 2 and leaves one
        // comma between a and c.
        if (i > 0)
            Add(n->partEnds[i - 1], n->partEnds[i], "");  // from the end of the member before
        else if (n->parts.size() > 1)
            Add(n->parts[0], n->parts[1], "");  // up to the next member's key
        else
            Add(n->begin + 1, n->end - 1, "");
        return;
    }
}

// Only builds the text and queues nothing; the caller passes it on as a value. With the owner's
// members at four spaces, elements stand at six and the closing bracket at four.
std::string JsonEdit::NewList(const std::string& owner, const std::vector<std::string>& elements) const {
    const Node* n = Find(owner);
    const std::string space = n && n->kind == '{' ? SpaceAfterComma(*n) : "";
    if (space.find('\n') == std::string::npos) {
        std::string out = "[";
        for (size_t i = 0; i < elements.size(); ++i) out += (i ? ", " : "") + elements[i];
        return out + "]";
    }
    // One element a line, a step deeper than the owner's members.
    const std::string inner = space + "  ";
    std::string out = "[";
    for (size_t i = 0; i < elements.size(); ++i) out += (i ? "," : "") + inner + elements[i];
    return out + space + "]";
}

// Rewrites only the gaps around kept elements, never their bytes, which is why edits inside them
// can be queued as well. If `keep` does not have one entry per element, or `insert` one more than
// the kept count, nothing is queued.
void JsonEdit::Rearrange(const std::string& pointer, const std::vector<bool>& keep,
                         const std::vector<std::vector<std::string>>& insert) {
    const Node* n = Find(pointer);
    if (!n || n->kind != '[' || keep.size() != n->parts.size()) return;
    std::vector<size_t> kept;
    for (size_t i = 0; i < keep.size(); ++i)
        if (keep[i]) kept.push_back(i);
    if (insert.size() != kept.size() + 1) return;
    const size_t m = n->parts.size();
    const std::string sep = "," + SpaceAfterComma(*n);
    // The spacing just inside the brackets, put back whenever the first or the last element
    // changes.
    const std::string leading = m ? text_.substr(n->begin + 1, n->parts[0] - n->begin - 1) : "";
    const std::string trailing = m ? text_.substr(n->partEnds[m - 1], n->end - 1 - n->partEnds[m - 1]) : "";
    const size_t inside = n->begin + 1, close = n->end - 1;
    // With no kept element to anchor on, the whole inside is replaced at once.
    if (kept.empty()) {
        if (m == 0 && insert[0].empty()) return;
        std::string all;
        for (const std::string& x : insert[0]) all += (all.empty() ? "" : sep) + x;
        Add(inside, close, insert[0].empty() ? "" : leading + all + trailing);
        return;
    }
    // The front changes when the first element goes or something is put before the first kept one.
    if (kept[0] != 0 || !insert[0].empty()) {
        std::string t = leading;
        for (const std::string& x : insert[0]) t += x + sep;
        Add(inside, n->parts[kept[0]], t);
    }
    // One edit for each changed gap between kept neighbours. Dropping 2 from [1, 2, 3] turns
    // everything between 1 and 3 into ", ".
    for (size_t j = 0; j + 1 < kept.size(); ++j) {
        if (kept[j + 1] == kept[j] + 1 && insert[j + 1].empty()) continue;
        std::string t = sep;
        for (const std::string& x : insert[j + 1]) t += x + sep;
        Add(n->partEnds[kept[j]], n->parts[kept[j + 1]], t);
    }
    // The end: new elements each bring their separator in front, and dropped ones vanish with the
    // range up to the bracket.
    if (kept.back() != m - 1 || !insert.back().empty()) {
        std::string t;
        for (const std::string& x : insert.back()) t += sep + x;
        Add(n->partEnds[kept.back()], close, t + trailing);
    }
}

std::string JsonEdit::Apply() const {
    std::vector<const Edit*> order;
    for (const Edit& e : edits_) order.push_back(&e);
    // std::sort may swap equals, so edits at the same offset are told apart by the order they were
    // queued in.
    std::sort(order.begin(), order.end(), [](const Edit* a, const Edit* b) {
        return a->begin != b->begin ? a->begin < b->begin : a->order < b->order;
    });
    std::string out;
    out.reserve(text_.size());
    size_t cursor = 0;
    for (const Edit* e : order) {
        if (e->begin > cursor) out.append(text_, cursor, e->begin - cursor);
        out += e->text;
        // Never moves back, so original bytes already passed are not copied twice.
        cursor = std::max(cursor, e->end);
    }
    out.append(text_, std::min(cursor, text_.size()));
    return out;
}

std::string JsonEdit::Compact(const nlohmann::ordered_json& v) {
    using V = nlohmann::ordered_json::value_t;
    switch (v.type()) {
        case V::number_float:
            return NumberText(v.get<double>());
        case V::array: {
            // In a vector of numbers, a part a millionth of the largest is float noise (the
            // cosine of 90 degrees): 0.
            double largest = 0;
            // Only a list made up entirely of numbers is cleaned this way, and each nested list is
            // measured by its own largest part. In [1, 6.1e-17] the limit is 1e-6, so the second
            // is written 0; integers are left as they are.
            bool numbers = true;
            for (const auto& e : v) {
                numbers = numbers && e.is_number();
                if (e.is_number()) largest = std::max(largest, std::abs(e.get<double>()));
            }
            std::string out = "[";
            for (size_t i = 0; i < v.size(); ++i) {
                const bool noise = numbers && v[i].is_number_float() && std::abs(v[i].get<double>()) < 1e-6 * largest;
                out += (i ? ", " : "") + (noise ? std::string("0") : Compact(v[i]));
            }
            return out + "]";
        }
        case V::object: {
            std::string out = "{";
            bool first = true;
            for (const auto& [key, value] : v.items()) {
                out += (first ? "" : ", ") + Compact(key) + ": " + Compact(value);
                first = false;
            }
            return out + "}";
        }
        default:
            // Integers, strings, booleans and null. Bytes that are not valid UTF-8 become the
            // replacement character, where the default handler would throw.
            return v.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
    }
}

// One pass over the key, so the "~" of an escape is not escaped again: a/b~c gives /a~1b~0c.
std::string JsonEdit::PointerStep(std::string_view key) {
    std::string out = "/";
    for (char c : key) {
        if (c == '~') out += "~0";
        else if (c == '/') out += "~1";
        else out += c;
    }
    return out;
}

}  // namespace ts
