#pragma once
#include <filesystem>

namespace ts {

// Where a stage's files come over a network (the browser build), a file can be in place only as
// far as its headers until the rest has arrived: whatever reads a stage's file whole (decoding a
// picture or a sound, opening a video or a long sound to play) waits for it first. Without a
// wait set, as on a disk, every file is whole.
class FileArrival {
public:
    using Wait = void (*)(const std::filesystem::path& file);
    static void SetWait(Wait wait);
    // Whether files may still be arriving (a wait is set).
    static bool Waits();
    // Returns once `file` is whole, or known never to come (then it reads as missing).
    static void AwaitWhole(const std::filesystem::path& file);
};

}  // namespace ts
