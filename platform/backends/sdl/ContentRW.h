#pragma once
#include <filesystem>
#include <string>

struct SDL_RWops;

namespace ts {

// An SDL stream over a content file: SDL's own for a file on disk; for a member of an open
// packed stage, its bytes, read into `held`, which must outlive the stream. Null, with SDL's
// error set, when it cannot be opened.
SDL_RWops* OpenContentRW(const std::filesystem::path& file, std::string& held);

}  // namespace ts
