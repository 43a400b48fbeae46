/*
 * Parses JSON text, giving failures as a message, and translates between places in a document and
 * the words a reader sees. ParseJson scans the brackets first, then lets Builder collect the value
 * and the error, whose byte offset LineColumn turns into a line and column. PointerStep escapes a
 * key into a pointer step, NamedPlace adds names to the list steps of a pointer, and
 * PointerOfPlace takes them off again. Those last two must agree on how a name is written, so a
 * change to one needs the other.
 */
#include "reflect/JsonText.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <optional>
#include <type_traits>

namespace ts {
namespace {

// The offset of the first bracket that opens a level beyond `limit`, strings skipped.
std::optional<size_t> TooDeep(std::string_view text, int limit) {
    int depth = 0;
    bool inString = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            // The escaped character is skipped with its backslash, so \" does not end the string.
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > limit) return i;
        } else if (c == ']' || c == '}') {
            // A stray closer can take the depth below zero; the parser then refuses the text at
            // that closer.
            --depth;
        }
    }
    return std::nullopt;
}

// Builds the value as the library does, but keeps where and why it stopped instead of
// throwing: a number out of range is not a parse_error and would escape a catch of those.
class Builder : public nlohmann::detail::json_sax_dom_parser<nlohmann::json> {
public:
    // The false turns off exceptions in the base, which then only marks the parse as errored.
    explicit Builder(nlohmann::json& out) : json_sax_dom_parser(out, false) {}

    // This hides the base's function rather than overriding it; sax_parse is a template on the
    // handler's type, so it calls this one.
    template <class Exception>
    bool parse_error(size_t position, const std::string& token, const Exception& e) {
        // The library counts one past the offending character, and past the whole of a
        // number too large: point at the character, or at the number's start.
        const size_t back = std::is_same_v<Exception, nlohmann::json::out_of_range> ? token.size() : 1;
        // In "[1,x]" the library reports 4 for the x, giving offset 3; in "[1e400]" it reports 6
        // with a token of 5, giving offset 1.
        offset = back < position ? position - back : 0;
        reason = e.what();
        if (size_t bracket = reason.find("] "); bracket != std::string::npos) reason.erase(0, bracket + 2);
        // The library's own place counts differently from ours; keep its words only.
        if (reason.rfind("parse error", 0) == 0)
            if (size_t colon = reason.find(": "); colon != std::string::npos) reason.erase(0, colon + 2);
        // The base returns false, which ends the parse at this first error.
        return json_sax_dom_parser::parse_error(position, "", e);
    }

    size_t offset = 0;
    std::string reason;
};

}  // namespace

// Each character is escaped once, in a single pass: the key "a/b~" becomes "/a~1b~0".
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
        return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '.';
    });
}

// The key a pointer step names: "~1" is '/', "~0" is '~'.
std::string Unescape(std::string_view step) {
    // One pass keeps the escapes apart: "~01" gives "~1", where replacing "~0" first and "~1"
    // after would give "/". A '~' before anything else stays as it is.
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

// Walks `root` in step with the pointer while copying each step out. Once a step is not found,
// `at` is null and the remaining steps are copied without names.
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
        // Fewer than ten digits keeps std::stoul within range, so a huge index is treated as not
        // found instead of throwing.
        if (at->is_array() && IsDigits(step) && step.size() < 10 && std::stoul(std::string(step)) < at->size()) {
            at = &(*at)[std::stoul(std::string(step))];
            if (!at->is_object()) continue;
            // A usable type wins over a name. The name is written as a JSON string, so quotes
            // inside it are escaped and PointerOfPlace can find where it ends.
            const auto type = at->find("type");
            const auto name = at->find("name");
            if (type != at->end() && type->is_string() && IsTypeName(type->get_ref<const std::string&>()))
                out += " " + type->get<std::string>();
            else if (name != at->end() && name->is_string())
                out += " " + nlohmann::json(Printable(name->get<std::string>())).dump();
        } else if (at->is_object() && at->contains(Unescape(step))) {
            at = &(*at)[Unescape(step)];
        } else {
            at = nullptr;
        }
    }
    return out + std::string(pointer);
}

// Copies the text but drops what follows a list index: `/templates/25 "NovaCard"/name: bad` gives
// "/templates/25/name", and `length` stops before the ": ".
std::string PointerOfPlace(std::string_view text, size_t& length) {
    std::string pointer;
    size_t i = 0;
    size_t stepStart = 0;
    while (i < text.size() && text.compare(i, 2, ": ") != 0) {
        const char c = text[i];
        // Only a step made wholly of digits so far can carry a name, so a space within an object
        // key such as "/my key" is kept.
        const bool afterIndex = IsDigits(std::string_view(pointer).substr(stepStart));
        if (c == ' ' && afterIndex && i + 1 < text.size() && text[i + 1] == '"') {
            // Skipping the whole quoted name keeps a '/' or ": " inside it from being taken for a
            // new step or the end of the place.
            for (i += 2; i < text.size() && text[i] != '"'; ++i)
                if (text[i] == '\\') ++i;
            ++i;
            continue;
        }
        if (c == ' ' && afterIndex) {
            size_t end = i + 1;
            while (end < text.size() && text[end] != '/' && text.compare(end, 2, ": ") != 0) ++end;
            // Words that could not be a type name are left in the pointer as part of the step.
            if (IsTypeName(text.substr(i + 1, end - i - 1))) {
                i = end;
                continue;
            }
        }
        if (c == '/') stepStart = pointer.size() + 1;
        pointer += c;
        ++i;
    }
    // An unclosed quote or a final backslash can carry `i` past the end.
    length = std::min(i, text.size());
    return pointer;
}

std::string Printable(std::string_view text) {
    std::string out;
    for (char ch : text) {
        const auto u = static_cast<unsigned char>(ch);
        // Bytes from 0x80 up pass unchanged, so UTF-8 text stays readable; a tab becomes \x09.
        if (u < 0x20 || u == 0x7f) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02x", unsigned(u));
            out += hex;
        } else {
            out += ch;
        }
    }
    return out;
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

bool ParseJson(std::string_view text, nlohmann::json& out, std::string& error) {
    out = nullptr;
    // This must come before the parse, since it is what bounds the depth of the value built.
    if (auto at = TooDeep(text, kMaxJsonDepth)) {
        error = "invalid JSON at " + LineColumn(text, *at) + ": nested deeper than " + std::to_string(kMaxJsonDepth) +
                " levels";
        return false;
    }
    Builder builder(out);
    if (nlohmann::json::sax_parse(text.begin(), text.end(), &builder) && !builder.is_errored()) return true;
    // Drops the part built before the error, so a failed parse leaves `out` null.
    out = nullptr;
    error = "invalid JSON at " + LineColumn(text, builder.offset) + ": " + builder.reason;
    return false;
}

}  // namespace ts
