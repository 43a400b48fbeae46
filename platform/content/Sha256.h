#pragma once
#include <string>
#include <string_view>

namespace ts {

// The SHA-256 of `bytes` in lower-case hex: the content hashes of a packed stage's manifest.
std::string Sha256Hex(std::string_view bytes);

}  // namespace ts
