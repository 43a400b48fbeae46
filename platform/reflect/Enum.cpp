/*
 * Splits the text of an enumerator list at its commas into name and value pairs, once, in the
 * constructor; lookups then scan the pairs in declaration order, so the first match wins.
 */
#include "reflect/Enum.h"

#include <charconv>

namespace ts {
namespace {
std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\n' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\n' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}
}  // namespace

EnumNames::EnumNames(std::string_view decl) {
    // Counts as C++ does: "A, B = 5, C" gives 0, 5 and 6.
    int32_t next = 0;
    while (!decl.empty()) {
        size_t comma = decl.find(',');
        std::string_view item = Trim(decl.substr(0, comma));
        decl = comma == std::string_view::npos ? std::string_view{} : decl.substr(comma + 1);
        // A trailing comma leaves an empty item, which must not use up a number.
        if (item.empty()) continue;
        size_t eq = item.find('=');
        std::string_view name = Trim(item.substr(0, eq));
        if (eq != std::string_view::npos) {
            std::string_view num = Trim(item.substr(eq + 1));
            std::from_chars(num.data(), num.data() + num.size(), next);
        }
        entries_.emplace_back(std::string(name), next++);
    }
}

std::optional<int32_t> EnumNames::Value(std::string_view name) const {
    for (const auto& [n, v] : entries_)
        if (n == name) return v;
    return std::nullopt;
}

// The pointer refers into entries_, so it must not outlive this object.
const std::string* EnumNames::Name(int32_t value) const {
    for (const auto& [n, v] : entries_)
        if (v == value) return &n;
    return nullptr;
}

}  // namespace ts
