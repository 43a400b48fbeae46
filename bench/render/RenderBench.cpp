// The real backend drawing: the engine's frame (draw list, sorting, SDL_RenderGeometry) with
// the scene bench/raw draws straight with SDL2, and the demo stage's start. Needs a display:
// bench/render/run.sh runs it under Xvfb with the software renderer, beside the raw program.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

#include "BenchSizes.h"
#include "EngineScene.h"
#include "backends/sdl/SdlBackend.h"
#include "backends/sdl/SdlRenderOut.h"
#include "content/StageLoader.h"
#include "core/Stage.h"

namespace ts {
namespace {

// Resident memory of this process, in megabytes.
double ResidentMegabytes() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmRSS:", 0) == 0) return std::stod(line.substr(6)) / 1024;
    return 0;
}

// The window, with a second and third try: on a machine busy enough to measure nothing well,
// the virtual display now and then turns a connection away.
std::unique_ptr<SdlBackend> Open(Stage& stage, const SdlOptions& options, benchmark::State& state) {
    std::string error;
    for (int attempt = 0; attempt < 3; ++attempt) {
        if (auto backend = SdlBackend::Start(stage, options, error)) return backend;
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    state.SkipWithError(error.c_str());
    return nullptr;
}

void BM_Engine(benchmark::State& state) {
    const int sprites = int(state.range(0)), lines = int(state.range(1));
    Stage stage;
    std::unique_ptr<SdlBackend> backend = Open(stage, {false, bench::kWidth, bench::kHeight, true}, state);
    if (!backend) return;
    bench::EngineScene scene(stage, sprites, lines);
    stage.Play();
    const auto frame = [&] {
        backend->PumpEvents();
        scene.Turn();
        stage.RunFrame(Stage::kFixedStep);
    };
    // Steady frames, as the raw program's: the first builds every line (the raw program's are
    // made before it draws) and meets the driver's first draws. TOYSTAGE_BENCH_SHOT names a
    // folder for a screenshot of it, to hold beside another build's.
    if (const char* shots = std::getenv("TOYSTAGE_BENCH_SHOT"))
        backend->renderOut().CaptureNextFrame(std::filesystem::path(shots) / ("engine-" + std::to_string(sprites) +
                                                                              "-" + std::to_string(lines) + ".png"));
    frame();
    for (auto _ : state) frame();
}
BENCHMARK(BM_Engine)->Apply(bench::Sizes)->Unit(benchmark::kMillisecond)->UseRealTime();

// From nothing to the demo stage's first frame on the screen: SDL, the window, the sound
// device, the fonts, every asset of the stage decoded, the first frame drawn. The resident
// memory is the process's with the stage loaded and shown (the first time round).
void BM_DemoStartToFirstFrame(benchmark::State& state) {
    static double resident = 0;
    for (auto _ : state) {
        Stage stage;
        std::unique_ptr<SdlBackend> backend = Open(stage, {}, state);
        if (!backend) return;
        if (!LoadStage(stage, TOYSTAGE_DEMO_STAGE).loaded) {
            state.SkipWithError("the demo stage cannot be loaded");
            return;
        }
        stage.Play();
        backend->PumpEvents();
        stage.RunFrame(Stage::kFixedStep);
        if (resident == 0) resident = ResidentMegabytes();
        state.PauseTiming();
        backend.reset();
        state.ResumeTiming();
    }
    state.counters["resident_MB"] = resident;
}
BENCHMARK(BM_DemoStartToFirstFrame)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

}  // namespace
}  // namespace ts
