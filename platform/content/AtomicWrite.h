#pragma once
#include <filesystem>
#include <string>

namespace ts {

// Writes `text` to `file` so that a crash at any moment leaves either the old file or the
// new one: a temporary file "<file>.tmp-<pid>" in the same folder, flushed to the disk, renamed
// over the old, with permissions `mode`. False, with `error` saying why, when it could not; the
// old file is then as it was.
bool WriteAtomically(const std::filesystem::path& file, const std::string& text, std::string& error,
                     unsigned mode = 0600);

}  // namespace ts
