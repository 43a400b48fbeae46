#pragma once
#include <cstddef>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace ts {

// Deeper nesting is refused before parsing: the readers of content walk values recursively,
// and no real file comes near it (a stage's objects nest two levels a step).
inline constexpr int kMaxJsonDepth = 1024;

// "line 3, column 14" of the byte at `offset`, for messages.
std::string LineColumn(std::string_view text, size_t offset);

// One step of a JSON pointer for an object key ("~" and "/" escaped as the pointer format
// does); control characters are shown as \u00XX so that a message never carries them raw.
std::string PointerStep(std::string_view key);

// `text` for a message: control characters (a NUL among them) and DEL shown as \xNN.
std::string Printable(std::string_view text);

// Parses `text`; false, with `error` saying what is wrong and where ("invalid JSON at line 3,
// column 14: ..."), for broken text, a number no double holds (1e400) or nesting beyond
// kMaxJsonDepth. Never throws.
bool ParseJson(std::string_view text, nlohmann::json& out, std::string& error);

}  // namespace ts
