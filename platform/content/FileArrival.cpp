#include "content/FileArrival.h"

namespace ts {
namespace {
FileArrival::Wait wait = nullptr;  // set once, before the stage loads
}  // namespace

void FileArrival::SetWait(Wait w) { wait = w; }

bool FileArrival::Waits() { return wait != nullptr; }

void FileArrival::AwaitWhole(const std::filesystem::path& file) {
    if (wait) wait(file);
}

}  // namespace ts
