/*
 * Asks the platform for the process's memory high-water mark: the heap size under Emscripten,
 * otherwise a line of /proc/self/status.
 */
#include "measure/PeakMemory.h"

#ifdef __EMSCRIPTEN__
#include <emscripten/heap.h>
#else
#include <fstream>
#include <string>
#endif

namespace ts {

size_t PeakMemoryBytes() {
#ifdef __EMSCRIPTEN__
    return emscripten_get_heap_size();
#else
    std::ifstream status("/proc/self/status");
    // For "VmHWM: 2048 kB" stoull skips the blanks and stops at the unit, and the shift makes it
    // 2097152 bytes.
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmHWM:", 0) == 0) return size_t(std::stoull(line.substr(6))) << 10;
    return 0;
#endif
}

}  // namespace ts
