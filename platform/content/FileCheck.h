#pragma once
#include <cstdint>
#include <filesystem>
#include <string>

namespace ts {

inline constexpr std::uintmax_t kMaxTextFile = std::uintmax_t(64) << 20;  // bytes: far above any stage or script

// Why `file` is not taken as a file of content, or empty when it is: a regular file of at most
// `maxBytes`. Anything else is refused before it is opened: a FIFO would block the reader
// forever, a folder reads as nothing, a device never ends. "there is no such file", "it is a
// folder", "it is not a regular file (a FIFO, socket or device)", "it is larger than 64 MiB".
std::string FileProblem(const std::filesystem::path& file, std::uintmax_t maxBytes = kMaxTextFile);

// Reads the whole of `file`, as bytes, into `text` when FileProblem finds nothing against it.
// Empty when it did; else why not, in words that follow the file's name: "cannot be read: " and
// what FileProblem found or the system's reason ("Permission denied"), or "cannot be read" alone
// when the system gives none. Both read a member of an open packed stage (content/PackedStage.h)
// as a file of a folder. Never more than `maxBytes` are kept, however
// the file grows meanwhile.
std::string ReadWholeFile(const std::filesystem::path& file, std::string& text, std::uintmax_t maxBytes = kMaxTextFile);

}  // namespace ts
