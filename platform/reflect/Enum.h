#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ts {

// Names and values of an enumeration, parsed once from its declaration text.
class EnumNames {
public:
    explicit EnumNames(std::string_view declaration);
    std::optional<int32_t> Value(std::string_view name) const;
    const std::string* Name(int32_t value) const;
    const std::vector<std::pair<std::string, int32_t>>& entries() const { return entries_; }

private:
    std::vector<std::pair<std::string, int32_t>> entries_;
};

}  // namespace ts

// A 32-bit enumeration whose names a stage file may use. TS_ENUM at namespace scope,
// TS_NESTED_ENUM inside a class.
#define TS_ENUM(Name, ...)                                      \
    enum class Name : int32_t { __VA_ARGS__ };                  \
    inline const ::ts::EnumNames& EnumNamesOf(Name) {           \
        static const ::ts::EnumNames names(#__VA_ARGS__);       \
        return names;                                           \
    }
#define TS_NESTED_ENUM(Name, ...)                               \
    enum class Name : int32_t { __VA_ARGS__ };                  \
    friend const ::ts::EnumNames& EnumNamesOf(Name) {           \
        static const ::ts::EnumNames names(#__VA_ARGS__);       \
        return names;                                           \
    }
