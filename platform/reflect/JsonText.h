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

// `pointer` as a reader finds the place: each step into a list names the element when it names
// itself, a component by its type and an object by its name in quotes:
// /templates/25 "NovaCard"/components/6 CyberCard/charColor. Steps `root` does not hold stay bare.
std::string NamedPlace(const nlohmann::json& root, std::string_view pointer);
// The JSON pointer at the start of `text`, a place as NamedPlace writes it up to ": " or the end;
// `length` is how much of `text` the place took.
std::string PointerOfPlace(std::string_view text, size_t& length);

// `text` for a message: control characters (a NUL among them) and DEL shown as \xNN.
std::string Printable(std::string_view text);

// Parses `text`; false, with `error` saying what is wrong and where ("invalid JSON at line 3,
// column 14: ..."), for broken text, a number no double holds (1e400) or nesting beyond
// kMaxJsonDepth. Never throws.
bool ParseJson(std::string_view text, nlohmann::json& out, std::string& error);

}  // namespace ts
