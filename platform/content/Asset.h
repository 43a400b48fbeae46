#pragma once
#include <string>

namespace ts {

// Content loaded from a stage's resource tree (a clip, a sprite, a controller). Shared,
// immutable once loaded. Each kind says which file extensions it reads:
//   static constexpr std::string_view kKind = "audio clip";
//   static std::initializer_list<std::string_view> Extensions();  // with dots, in preference order
// The list Extensions returns must live in static storage (a namespace-scope list), not be
// built in the return statement, whose array would end with the call.
class Asset {
public:
    virtual ~Asset() = default;
    std::string name;          // the file's stem: "open" for "Audio/Morvane/open"
    std::string resourcePath;  // as asked for: "Audio/Morvane/open"
};

}  // namespace ts
