#include <benchmark/benchmark.h>
#include "core/Stage.h"
static void BM_Empty(benchmark::State& st) { ts::Stage s; for (auto _ : st) s.RunFrame(1.f/60); }
BENCHMARK(BM_Empty);
