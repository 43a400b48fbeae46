#pragma once
// The sizes both render benchmarks draw their scene at (BenchScene.h).
#include <benchmark/benchmark.h>

#include <utility>

namespace bench {

// Sprites and lines: the first size, then each of the two ten and a hundred times over, where a
// renderer stops being linear.
inline void Sizes(benchmark::internal::Benchmark* b) {
    b->ArgNames({"sprites", "lines"});
    for (auto [sprites, lines] : {std::pair{1000, 100}, {10000, 100}, {100000, 100}, {1000, 1000}, {1000, 10000}})
        b->Args({sprites, lines});
}

}  // namespace bench
