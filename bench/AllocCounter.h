#pragma once
#include <cstddef>

namespace ts::bench {

// Heap allocations counted at malloc (and calloc, realloc, the aligned forms): every one the
// bench binary or a library it calls makes, C++ or C, not only operator new.
size_t Allocations();              // by every thread so far
size_t AllocationsOfThisThread();  // by the calling thread so far

// While on, each allocation of the calling thread prints where it was made to stderr (the
// first `limit` of them): TOYSTAGE_ALLOC_TRACE=N asks a bench for that.
void TraceAllocations(size_t limit);

}  // namespace ts::bench
