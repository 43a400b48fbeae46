// Circuit flow and cyber circuit lines beside lightning (the peer, in LightningBench.cpp): a
// frame of 1,000 lines and a rebuild of 100; the logo ring's frame when nothing changed and its
// relayout.
#include <benchmark/benchmark.h>

#include "measure/HeapCount.h"
#include "CircuitFlowLines.h"
#include "CyberCircuitLines.h"
#include "MultiLogoList.h"
#include "core/Stage.h"
#include "ui/Image.h"

namespace ts {
namespace {

// One frame of 1,000 lines with the defaults (paths regenerated at pass ends), past the first
// stagger.
template <class Effect>
void BM_CircuitTick(benchmark::State& state) {
    Stage stage;
    auto* fx = stage.CreateObject("Fx")->AddComponent<Effect>();
    fx->lineCount = 1000;
    stage.Play();
    stage.Step(2.0);
    size_t allocs = HeapAllocations();
    for (auto _ : state) stage.RunFrame(Stage::kFixedStep);
    state.counters["allocs/frame"] = double(HeapAllocations() - allocs) / double(state.iterations());
}
BENCHMARK(BM_CircuitTick<CircuitFlowLines>)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CircuitTick<CyberCircuitLines>)->Unit(benchmark::kMicrosecond);

// A rebuild of 100 lines: the old line objects destroyed, new ones made with their paths.
template <class Effect>
void BM_CircuitRebuild(benchmark::State& state) {
    Stage stage;  // designed: destroying is immediate
    auto* fx = stage.CreateObject("Fx")->AddComponent<Effect>();
    fx->lineCount = 100;
    for (auto _ : state) fx->Generate();
}
BENCHMARK(BM_CircuitRebuild<CircuitFlowLines>)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CircuitRebuild<CyberCircuitLines>)->Unit(benchmark::kMicrosecond);

// 50 logos under an object, with the ring or, for the peer, without.
MultiLogoList* RingOf50(Stage& stage, bool withRing = true) {
    GameObject* go = stage.CreateObject("Ring", nullptr, true);
    auto* ring = withRing ? go->AddComponent<MultiLogoList>() : nullptr;
    for (int i = 0; i < 50; ++i) stage.CreateObject("Logo", &go->transform(), true)->AddComponent<Image>();
    stage.Play();
    stage.Step(Stage::kFixedStep);
    return ring;
}

// The ring's share of a frame when nothing changed: a change check every fourth frame. Four
// frames an iteration; the same stage without the ring is the peer, and the difference of the two
// divided by four is the ring's cost a frame.
void BM_LogoRingIdleFrame(benchmark::State& state) {
    Stage stage;
    RingOf50(stage, state.range(0) != 0);
    size_t allocs = HeapAllocations();
    for (auto _ : state)
        for (int i = 0; i < 4; ++i) stage.RunFrame(Stage::kFixedStep);
    state.counters["allocs/frame"] = double(HeapAllocations() - allocs) / double(state.iterations() * 4);
    state.counters["ns/frame"] =
        benchmark::Counter(4, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert,
                           benchmark::Counter::kIs1000);
}
BENCHMARK(BM_LogoRingIdleFrame)->ArgName("ring")->Arg(1)->Arg(0)->Unit(benchmark::kNanosecond);

void BM_LogoRingRelayout(benchmark::State& state) {
    Stage stage;
    MultiLogoList* ring = RingOf50(stage);
    for (auto _ : state) ring->Refresh();
}
BENCHMARK(BM_LogoRingRelayout)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace ts
