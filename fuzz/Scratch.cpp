/*
 * Keeps one temporary folder per process, named by its process id so that parallel runs stay
 * apart, and writes inputs into it.
 */
#include "Scratch.h"

#include <unistd.h>

#include <fstream>

#include "runtime/Log.h"

namespace ts::fuzz {

const std::filesystem::path& Scratch() {
    static const std::filesystem::path folder = [] {
        Log::SetConsole(false);
        auto f = std::filesystem::temp_directory_path() / ("toystage-fuzz-" + std::to_string(::getpid()));
        std::filesystem::create_directories(f);
        return f;
    }();
    return folder;
}

// Borrows the bytes without copying, so the view must not outlive `data`.
std::string_view Text(const uint8_t* data, size_t size) { return {reinterpret_cast<const char*>(data), size}; }

std::filesystem::path WriteInput(const char* name, const uint8_t* data, size_t size) {
    const std::filesystem::path file = Scratch() / name;
    // The temporary stream closes at the end of the statement, before the path is returned.
    std::ofstream(file, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data), size);
    return file;
}

void ClearScratch() {
    std::error_code ec;
    for (std::filesystem::directory_iterator it(Scratch(), ec), end; !ec && it != end; it.increment(ec))
        std::filesystem::remove_all(it->path(), ec);
}

}  // namespace ts::fuzz
