#pragma once
#include <cstddef>

namespace ts {

// Heap allocations counted at malloc (and calloc, realloc, the aligned forms): every one the
// program or a library it calls makes, C or C++, not only operator new. In a sanitized build
// the sanitizer's allocator counts them through its hooks; the web build counts none.
bool HeapCounted();
size_t HeapAllocations();              // by every thread so far
size_t HeapAllocationsOfThisThread();  // by the calling thread so far

// While on, the calling thread's allocations made from inside FFmpeg's libraries (libav*,
// libsw*: its packets and frames, which no call of its lets a caller provide) are counted apart
// too. Each allocation then costs a walk of the stack: for benches and tests.
void CountFfmpegApart(bool on);
size_t FfmpegAllocationsOfThisThread();

// While on, each allocation of the calling thread prints where it was made to stderr (the
// first `limit` of them).
void TraceHeapAllocations(size_t limit);

}  // namespace ts
