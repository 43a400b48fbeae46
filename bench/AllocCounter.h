#pragma once
#include <cstddef>

namespace ts::bench {

// Heap allocations made by this process so far (every operator new of the bench binary).
size_t Allocations();

}  // namespace ts::bench
