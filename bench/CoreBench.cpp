// Frame dispatch, waiting routines and cloning: the engine's hot paths.
#include <benchmark/benchmark.h>

#include "measure/HeapCount.h"
#include "core/Stage.h"
#include "reflect/TypeBuilder.h"

namespace ts {
namespace {

class Spinner : public Component {
public:
    const TypeInfo& type() const override { return StaticType(); }
    static const TypeInfo& StaticType() {
        static const TypeInfo t = TypeBuilder<Spinner>("BenchSpinner").Field("turns", &Spinner::turns).Build();
        return t;
    }
    int turns = 0;
    Ref<GameObject> link;

protected:
    void OnFrame() override { ++turns; }
};

void Settle(Stage& stage) {
    stage.Play();
    stage.RunFrame(Stage::kFixedStep);  // first frames start components and size the lists
    stage.RunFrame(Stage::kFixedStep);
}

// One frame with N objects, each with an every-frame component.
void BM_FrameDispatch(benchmark::State& state) {
    Stage stage;
    const int n = int(state.range(0));
    for (int i = 0; i < n; ++i) stage.CreateObject("o")->AddComponent<Spinner>();
    Settle(stage);
    size_t allocs = HeapAllocations();
    for (auto _ : state) stage.RunFrame(Stage::kFixedStep);
    state.counters["allocs/frame"] = double(HeapAllocations() - allocs) / double(state.iterations());
    state.counters["ns/component"] =
        benchmark::Counter(double(n), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert,
                           benchmark::Counter::kIs1000);
}
BENCHMARK(BM_FrameDispatch)->Arg(10000)->Unit(benchmark::kMicrosecond);

Routine Wait() {
    for (;;) co_await Seconds(1e9);
}

// N routines all waiting: the cost of a frame that only checks them.
void BM_WaitingRoutines(benchmark::State& state) {
    Stage stage;
    stage.Play();
    GameObject* owner = stage.CreateObject("owner");
    Spinner* s = owner->AddComponent<Spinner>();
    for (int i = 0; i < state.range(0); ++i) s->StartRoutine(Wait());
    Settle(stage);
    size_t allocs = HeapAllocations();
    for (auto _ : state) stage.RunFrame(Stage::kFixedStep);
    state.counters["allocs/frame"] = double(HeapAllocations() - allocs) / double(state.iterations());
}
BENCHMARK(BM_WaitingRoutines)->Arg(10000)->Unit(benchmark::kMicrosecond);

// Cloning a template of 50 objects, each with a component whose reference points inside it.
void BM_Clone50(benchmark::State& state) {
    Stage stage;
    stage.Play();
    GameObject* tmpl = stage.CreateTemplate("T");
    Transform* parent = &tmpl->transform();
    for (int i = 1; i < 50; ++i) {
        GameObject* go = stage.CreateObject("o" + std::to_string(i), parent);
        go->AddComponent<Spinner>()->link = tmpl;
        if (i % 7 == 0) parent = &go->transform();
    }
    for (auto _ : state) {
        GameObject* clone = stage.Clone(*tmpl);
        state.PauseTiming();
        stage.DestroyImmediate(clone);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_Clone50)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace ts
