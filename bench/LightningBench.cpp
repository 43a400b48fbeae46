// Lightning lines: the per-frame tick of a large bundle, and the cost of one path.
#include <benchmark/benchmark.h>

#include "measure/HeapCount.h"
#include "LightningLines.h"
#include "backends/null/NullBackend.h"
#include "core/Stage.h"
#include "render/Camera.h"
#include "runtime/Random.h"

namespace ts {
namespace {

// One frame of a bundle of lines with the default settings, past the first stagger so that every
// window is on its line. With regeneration, each frame also builds the new paths of the lines
// whose pass ended (about one in 56 at the default flow speed). 1,000 lines stay in the cache.
// Drawn too, on the null backend: the draw list of every line each frame.
void BM_LightningTick(benchmark::State& state) {
    Stage stage;
    InstallNullBackend(stage);
    GameObject* eye = stage.CreateObject("Main Camera");
    eye->tag = "MainCamera";
    eye->transform().setLocalPosition({0, 0, -10});
    eye->AddComponent<Camera>();
    auto* fx = stage.CreateObject("Bolt")->AddComponent<LightningLines>();
    fx->lineCount = int(state.range(1));
    fx->regenerateOnLoop = state.range(0) != 0;
    stage.Play();  // builds and plays
    stage.Step(2.0);
    size_t allocs = HeapAllocations();
    for (auto _ : state) stage.RunFrame(Stage::kFixedStep);
    state.counters["allocs/frame"] = double(HeapAllocations() - allocs) / double(state.iterations());
    state.counters["ns/line"] = benchmark::Counter(
        double(state.range(1)), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert,
        benchmark::Counter::kIs1000);
}
BENCHMARK(BM_LightningTick)
    ->ArgNames({"regenerateOnLoop", "lines"})
    ->Args({1, 10000})
    ->Args({0, 10000})
    ->Args({0, 1000})
    ->Unit(benchmark::kMicrosecond);

// One default path with the draws a new pass makes: length, frequency, then the zigzag.
void BM_LightningPath(benchmark::State& state) {
    Stage stage;
    auto* fx = stage.CreateObject("Bolt")->AddComponent<LightningLines>();
    Random::Seed(1);
    for (auto _ : state) {
        float length = Random::Range(fx->minPathLength, fx->maxPathLength);
        float frequency = Random::Range(fx->minZigzagFrequency, fx->maxZigzagFrequency);
        benchmark::DoNotOptimize(fx->GeneratePath(length, frequency, 0).data());
    }
}
BENCHMARK(BM_LightningPath)->Unit(benchmark::kNanosecond);

}  // namespace
}  // namespace ts
