#pragma once
#include <string_view>

namespace ts {

class Stage;

// An http or https address (either in any case) with a host, made of URL characters (UTF-8
// beyond ASCII allowed), without spaces, quotes or control characters, at most 8 KiB.
bool IsWebAddress(std::string_view url);

// Opens `url` in the system's browser through the stage's opener. Spaces around it are
// ignored; any other address than a web address is refused with a warning naming it, and so
// is every address on a stage without an opener. True when it was handed over.
bool OpenURL(Stage& stage, std::string_view url);
// The same on the current stage.
bool OpenURL(std::string_view url);

}  // namespace ts
