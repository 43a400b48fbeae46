#pragma once
#include <cstddef>

namespace ts {

// The most memory the process has held so far, in bytes: the resident high-water mark (VmHWM)
// on Linux; in a browser the wasm heap's size, which only grows; 0 where neither is known.
size_t PeakMemoryBytes();

}  // namespace ts
