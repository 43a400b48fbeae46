/*
 * Parses JSON text within fixed bounds and words the places and quotes that error messages carry.
 * ParseJson first has Refused scan the raw bytes, then lets Builder follow the library's parse
 * events; either one stops with a byte offset and a reason, and LineColumn turns the offset into a
 * position. Builder also notes keys repeated within one object, as pointers made by PointerStep.
 * NamedPlace adds type or object names to a pointer and PointerOfPlace takes them off again, so
 * the two must agree on the format. Printable makes bytes fit for a message, and Excerpt adds a
 * length limit.
 */
#include "reflect/JsonText.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <optional>
#include <type_traits>
#include <unordered_set>

namespace ts {
namespace {

struct Refusal {
    size_t offset;
    std::string reason;
};

// What the text holds beyond the bounds, and where, found before the library builds a value of
// it; strings skipped as the library reads them. Values are counted by the commas and brackets
// that separate and open them: near enough for a bound.
std::optional<Refusal> Refused(std::string_view text) {
    int depth = 0;
    size_t values = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c == '"') {
            const size_t start = i;
            for (++i; i < text.size() && text[i] != '"'; ++i)
                if (text[i] == '\\') ++i;
            const size_t length = std::min(i, text.size()) - start - 1;
            if (length > kMaxTextBytes)
                return Refusal{start, "a string longer than " + std::to_string(kMaxTextBytes >> 10) + " KiB"};
            // A string is a key when the next byte after white space is a colon; keys have the
            // tighter limit.
            const size_t next = text.find_first_not_of(" \t\r\n", i + 1);
            if (length > kMaxNameBytes && next != std::string_view::npos && text[next] == ':')
                return Refusal{start, "a key longer than " + std::to_string(kMaxNameBytes) + " bytes"};
        } else if (c == '[' || c == '{') {
            if (++depth > kMaxJsonDepth)
                return Refusal{i, "nested deeper than " + std::to_string(kMaxJsonDepth) + " levels"};
        } else if (c == ']' || c == '}') {
            --depth;
        } else if (c < 0x20 && c != '\t' && c != '\n' && c != '\r') {
            // Control bytes within strings were skipped above and are left to the library. A zero
            // byte out here must be caught, since the library takes it as the end of the input and
            // would ignore what follows.
            return Refusal{i, "a control byte " + Printable(text.substr(i, 1)) + ", which is not JSON text"};
        }
        // "[1,2,3]" counts 3: one bracket and two commas.
        if ((c == ',' || c == '[' || c == '{') && ++values > kMaxJsonValues)
            return Refusal{i, "more than " + std::to_string(kMaxJsonValues) + " values"};
    }
    return std::nullopt;
}

// Builds the value as the library does, but keeps where and why it stopped instead of
// throwing: a number out of range is not a parse_error and would escape a catch of those.
class Builder : public nlohmann::detail::json_sax_dom_parser<nlohmann::json> {
public:
    // The false turns the library's exceptions off, so an error comes back as a false result. A
    // null `repeated` means repeats are not reported.
    Builder(nlohmann::json& out, std::vector<std::string>* repeated)
        : json_sax_dom_parser(out, false), repeated_(repeated) {}

    // The value events, seen to keep the place of each key for the repeats.
    bool null() { return Value() && json_sax_dom_parser::null(); }
    bool boolean(bool v) { return Value() && json_sax_dom_parser::boolean(v); }
    bool number_integer(nlohmann::json::number_integer_t v) {
        return Value() && json_sax_dom_parser::number_integer(v);
    }
    bool number_unsigned(nlohmann::json::number_unsigned_t v) {
        return Value() && json_sax_dom_parser::number_unsigned(v);
    }
    bool number_float(nlohmann::json::number_float_t v, const std::string& s) {
        return Value() && json_sax_dom_parser::number_float(v, s);
    }
    bool string(std::string& v) { return Value() && json_sax_dom_parser::string(v); }
    bool binary(nlohmann::json::binary_t& v) { return Value() && json_sax_dom_parser::binary(v); }
    bool start_object(size_t n) {
        // Counted before the new frame is pushed, so that the object is an element of the list
        // around it and not of itself.
        Value();
        frames_.emplace_back().object = true;
        return json_sax_dom_parser::start_object(n);
    }
    bool start_array(size_t n) {
        Value();
        frames_.emplace_back().object = false;
        return json_sax_dom_parser::start_array(n);
    }
    bool end_object() {
        frames_.pop_back();
        return json_sax_dom_parser::end_object();
    }
    bool end_array() {
        frames_.pop_back();
        return json_sax_dom_parser::end_array();
    }
    bool key(std::string& k) {
        Frame& f = frames_.back();
        // In {"a":[{},{"b":1,"b":2}]} the second "b" is reported as "/a/1/b": the outer object
        // gives its current key, the list its count of 2 less one. A repeat is no error, and the
        // later value replaces the earlier one.
        if (!f.keys.insert(k).second && repeated_) {
            std::string pointer;
            for (size_t i = 0; i + 1 < frames_.size(); ++i)
                pointer += frames_[i].object ? PointerStep(frames_[i].key) : "/" + std::to_string(frames_[i].count - 1);
            repeated_->push_back(pointer + PointerStep(k));
        }
        f.key = k;
        return json_sax_dom_parser::key(k);
    }

    template <class Exception>
    bool parse_error(size_t position, const std::string& token, const Exception& e) {
        // The library counts one past the offending character, and past the whole of a
        // number too large: point at the character, or at the number's start.
        const size_t back = std::is_same_v<Exception, nlohmann::json::out_of_range> ? token.size() : 1;
        // For 1e999 starting at offset 4 the library reports position 9; taking off the token's 5
        // bytes gives 4 again.
        offset = back < position ? position - back : 0;
        reason = Printable(e.what());  // it quotes what it last read, bytes that are not UTF-8 among them
        if (size_t bracket = reason.find("] "); bracket != std::string::npos) reason.erase(0, bracket + 2);
        // The library's own place counts differently from ours; keep its words only.
        if (reason.rfind("parse error", 0) == 0)
            if (size_t colon = reason.find(": "); colon != std::string::npos) reason.erase(0, colon + 2);
        return json_sax_dom_parser::parse_error(position, "", e);
    }

    size_t offset = 0;
    std::string reason;

private:
    struct Frame {
        bool object = false;
        // Goes up as an element starts, so the current index is count - 1.
        size_t count = 0;  // a list's elements begun
        std::string key;   // an object's key being read
        std::unordered_set<std::string> keys;
    };

    // Returns true at all times, so that the events can chain it before the library's own handler.
    bool Value() {
        if (!frames_.empty()) ++frames_.back().count;
        return true;
    }

    std::vector<std::string>* repeated_;
    std::vector<Frame> frames_;
};

}  // namespace

std::string PointerStep(std::string_view key) {
    std::string out = "/";
    for (char ch : key) {
        if (ch == '~') {
            out += "~0";
        } else if (ch == '/') {
            out += "~1";
        } else if (static_cast<unsigned char>(ch) < 0x20) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\u%04x", unsigned(ch));
            out += hex;
        } else {
            out += ch;
        }
    }
    return out;
}

namespace {

bool IsDigits(std::string_view s) {
    return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool IsTypeName(std::string_view s) {
    return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) {
        // The cast matters: isalnum is undefined for a negative char.
        return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '.';
    });
}

// The key a pointer step names: "~1" is '/', "~0" is '~'.
std::string Unescape(std::string_view step) {
    // Going left to right once keeps "~01" as "~1"; replacing in two passes could turn it into
    // '/'. A '~' before anything else stays as it is.
    std::string key;
    for (size_t i = 0; i < step.size(); ++i) {
        if (step[i] == '~' && i + 1 < step.size() && (step[i + 1] == '0' || step[i + 1] == '1')) {
            key += step[++i] == '0' ? '~' : '/';
        } else {
            key += step[i];
        }
    }
    return key;
}

}  // namespace

// With {"objects":[{"type":"Image"}]}, "/objects/0/x" becomes "/objects/0 Image/x". Only list
// elements are named, by type if it is a plain word, else by quoted name. Once a step is not found
// in root, the rest is copied without names.
std::string NamedPlace(const nlohmann::json& root, std::string_view pointer) {
    std::string out;
    const nlohmann::json* at = &root;
    while (!pointer.empty() && pointer.front() == '/') {
        pointer.remove_prefix(1);
        const size_t end = pointer.find('/');
        const std::string_view step = pointer.substr(0, end);
        out += '/';
        out += step;
        pointer.remove_prefix(end == std::string_view::npos ? pointer.size() : end);
        if (!at) continue;
        // At most nine digits, so stoul cannot overflow even where unsigned long has 32 bits.
        if (at->is_array() && IsDigits(step) && step.size() < 10 && std::stoul(std::string(step)) < at->size()) {
            at = &(*at)[std::stoul(std::string(step))];
            if (!at->is_object()) continue;
            const auto type = at->find("type");
            const auto name = at->find("name");
            if (type != at->end() && type->is_string() && IsTypeName(type->get_ref<const std::string&>()))
                out += " " + type->get<std::string>();
            else if (name != at->end() && name->is_string())
                out += " " + nlohmann::json(Excerpt(name->get<std::string>())).dump();
        } else if (at->is_object() && at->contains(Unescape(step))) {
            at = &(*at)[Unescape(step)];
        } else {
            at = nullptr;
        }
    }
    return out + std::string(pointer);
}

// Undoes NamedPlace at the head of a message: "/objects/0 Image/x: expected int" gives
// "/objects/0/x" and a length of 18, the bytes the place took in `text`. Reading stops at ": " or
// at the end.
std::string PointerOfPlace(std::string_view text, size_t& length) {
    std::string pointer;
    size_t i = 0;
    size_t stepStart = 0;
    while (i < text.size() && text.compare(i, 2, ": ") != 0) {
        const char c = text[i];
        // Names follow an index only, so a space after any other step is part of the key.
        const bool afterIndex = IsDigits(std::string_view(pointer).substr(stepStart));
        // Skipped whole, so a '/' or ": " inside a quoted name neither starts a step nor ends the
        // place.
        if (c == ' ' && afterIndex && i + 1 < text.size() && text[i + 1] == '"') {
            for (i += 2; i < text.size() && text[i] != '"'; ++i)
                if (text[i] == '\\') ++i;
            ++i;
            continue;
        }
        if (c == ' ' && afterIndex) {
            size_t end = i + 1;
            while (end < text.size() && text[end] != '/' && text.compare(end, 2, ": ") != 0) ++end;
            if (IsTypeName(text.substr(i + 1, end - i - 1))) {
                i = end;
                continue;
            }
        }
        // One past the slash, which is appended just below.
        if (c == '/') stepStart = pointer.size() + 1;
        pointer += c;
        ++i;
    }
    length = std::min(i, text.size());
    return pointer;
}

namespace {

// The length of the well-formed UTF-8 sequence at the start of `s`, or 0 (the strict form: no
// overlong forms, no surrogates, nothing beyond U+10FFFF).
size_t Utf8Length(std::string_view s) {
    // Reads past the end give 0, which is no continuation byte, so a sequence cut short comes out
    // as malformed. `s` must not be empty: that would return 1.
    const auto at = [&](size_t i) { return i < s.size() ? static_cast<unsigned char>(s[i]) : 0u; };
    const unsigned b = at(0);
    const auto tail = [&](size_t from, size_t to) {
        for (size_t i = from; i < to; ++i)
            if ((at(i) & 0xc0) != 0x80) return false;
        return true;
    };
    if (b < 0x80) return 1;
    if (b >= 0xc2 && b <= 0xdf) return tail(1, 2) ? 2 : 0;
    if (b >= 0xe0 && b <= 0xef) {
        // The second byte carries the special cases: after e0 it starts at a0 to bar overlong
        // forms, after ed it ends at 9f to bar surrogates.
        const unsigned lo = b == 0xe0 ? 0xa0 : 0x80, hi = b == 0xed ? 0x9f : 0xbf;
        return at(1) >= lo && at(1) <= hi && tail(2, 3) ? 3 : 0;
    }
    if (b >= 0xf0 && b <= 0xf4) {
        const unsigned lo = b == 0xf0 ? 0x90 : 0x80, hi = b == 0xf4 ? 0x8f : 0xbf;
        return at(1) >= lo && at(1) <= hi && tail(2, 4) ? 4 : 0;
    }
    return 0;
}

}  // namespace

std::string Printable(std::string_view text) {
    std::string out;
    for (size_t i = 0; i < text.size();) {
        const auto u = static_cast<unsigned char>(text[i]);
        const size_t n = Utf8Length(text.substr(i));
        // Only one byte is escaped at a time, so reading resumes at the next one: 'a', ff, 'b'
        // gives "a\xffb". The result is well-formed UTF-8 whatever came in.
        if (n == 0 || u < 0x20 || u == 0x7f) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02x", unsigned(u));
            out += hex;
            ++i;
        } else {
            out.append(text, i, n);
            i += n;
        }
    }
    return out;
}

std::string Excerpt(std::string_view text) {
    if (text.size() <= kMaxQuoted) return Printable(text);
    // text[cut] is the first byte dropped; while it continues a character, the cut moves back to
    // that character's start. The limit applies before escaping, so the result may be longer.
    size_t cut = kMaxQuoted;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xc0) == 0x80) --cut;  // not inside a character
    return Printable(text.substr(0, cut)) + "... (" + std::to_string(text.size()) + " bytes)";
}

std::string JsonExcerpt(const nlohmann::json& value) {
    // The replace handler keeps dump from throwing on a string that is not UTF-8.
    return Excerpt(value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

std::string LineColumn(std::string_view text, size_t offset) {
    size_t line = 1, col = 1;
    for (size_t i = 0; i < offset && i < text.size(); ++i) {
        if (text[i] == '\n') {
            ++line;
            col = 1;
        } else {
            ++col;
        }
    }
    return "line " + std::to_string(line) + ", column " + std::to_string(col);
}

// On failure `out` is null and `error` is set; on success `error` is left alone. `repeated` is
// added to without being cleared, and may have grown even when the parse then fails.
bool ParseJson(std::string_view text, nlohmann::json& out, std::string& error, std::vector<std::string>* repeated) {
    out = nullptr;
    if (std::optional<Refusal> refusal = Refused(text)) {
        error = "invalid JSON at " + LineColumn(text, refusal->offset) + ": " + refusal->reason;
        return false;
    }
    Builder builder(out, repeated);
    if (nlohmann::json::sax_parse(text.begin(), text.end(), &builder) && !builder.is_errored()) return true;
    // Builder may have filled part of the value before it stopped.
    out = nullptr;
    error = "invalid JSON at " + LineColumn(text, builder.offset) + ": " + builder.reason;
    return false;
}

}  // namespace ts
