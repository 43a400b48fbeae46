// The demo stage reloaded in a warm process, as --watch does when a file changes: its files
// tried in a stage of their own, the running stage unloaded, loaded again and its first frame
// run and drawn. Its peer is the cold start of the same stage: a fresh stage and backend, the
// load and the first frame. Run with
//   --benchmark_repetitions=9 --benchmark_enable_random_interleaving=true
// and read the medians.
#include <benchmark/benchmark.h>

#include <memory>

#include "authoring/StageReload.h"
#include "backends/sdl/SdlBackend.h"
#include "content/StageLoader.h"
#include "core/Stage.h"
#include "runtime/Log.h"
#include "runtime/Random.h"

namespace ts {
namespace {

std::unique_ptr<SdlBackend> Headless(Stage& stage) {
    SdlOptions o;
    o.headless = true;
    std::string error;
    return SdlBackend::Start(stage, o, error);
}

void BM_ReloadDemoWarm(benchmark::State& state) {
    LogCapture quiet;
    Stage stage;
    std::unique_ptr<SdlBackend> backend = Headless(stage);
    Random::Seed(1);
    LoadStage(stage, TOYSTAGE_DEMO_STAGE);
    stage.Step(1.0);  // warm: playing, its pictures drawn once
    for (auto _ : state) {
        if (!ReloadStage(stage, TOYSTAGE_DEMO_STAGE).reloaded) state.SkipWithError("the demo does not reload");
        stage.RunFrame(Stage::kFixedStep);
    }
    backend.reset();
}
BENCHMARK(BM_ReloadDemoWarm)->Unit(benchmark::kMillisecond)->MinTime(2);

void BM_LoadDemoCold(benchmark::State& state) {
    LogCapture quiet;
    for (auto _ : state) {
        Stage stage;
        std::unique_ptr<SdlBackend> backend = Headless(stage);
        Random::Seed(1);
        LoadStage(stage, TOYSTAGE_DEMO_STAGE);
        stage.RunFrame(Stage::kFixedStep);
        backend.reset();
    }
}
BENCHMARK(BM_LoadDemoCold)->Unit(benchmark::kMillisecond)->MinTime(2);

}  // namespace
}  // namespace ts
