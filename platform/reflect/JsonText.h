#pragma once
#include <cstddef>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace ts {

// Deeper nesting is refused before parsing: the readers of content walk values recursively,
// and no real file comes near it (a stage's objects nest two levels a step).
inline constexpr int kMaxJsonDepth = 1024;
// The other bounds of a content file, also refused before parsing (docs/stage-format.md): the
// parsed values of a file cost many times its bytes, and a text is laid out whole.
inline constexpr size_t kMaxJsonValues = 1'000'000;
inline constexpr size_t kMaxTextBytes = 16 << 10;  // any string: a shown text is the longest
inline constexpr size_t kMaxNameBytes = 1024;      // a key, and a name or path the readers take
// How much of a value a message quotes.
inline constexpr size_t kMaxQuoted = 80;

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

// `text` for a message: control characters (a NUL among them), DEL and bytes that are not
// UTF-8 shown as \xNN, so that a message is always valid UTF-8 text.
std::string Printable(std::string_view text);
// A value quoted in a message: Printable, and cut after kMaxQuoted bytes with "... (N bytes)".
std::string Excerpt(std::string_view text);
// A JSON value the same way, as JSON text.
std::string JsonExcerpt(const nlohmann::json& value);

// Parses `text`; false, with `error` saying what is wrong and where ("invalid JSON at line 3,
// column 14: ..."), for broken text, a byte no JSON text holds (a NUL), a number no double holds
// (1e400), nesting beyond kMaxJsonDepth or a file beyond the other bounds above. A key given
// twice in one object keeps its last value, and the JSON pointer of each repeat goes to
// `repeated` when given. Never throws.
bool ParseJson(std::string_view text, nlohmann::json& out, std::string& error,
               std::vector<std::string>* repeated = nullptr);

}  // namespace ts
