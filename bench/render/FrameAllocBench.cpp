// Heap allocations in steady frames of the demo stage with its effects playing, drawing
// included, counted at malloc: on the null backend, and headless on the SDL backend, where
// what SDL allocates through SDL_malloc, and FFmpeg inside its libraries (a streamed sound's
// packets and frames), are told apart from the engine's own. The road without
// the video is played up to the start of a window, then its frames are counted. The argument is
// the window's start in stage seconds: 6 the transformation's lightning bursts, 10 the hero's
// lines and the card's drag, 14 and 19 the armour timeline, 25 the armoured hero and its removal.
// Frames in which a warmed line effect rebuilt are counted apart too: what they allocate is the
// rest of the event that asked for the rebuild (an activation, a shake, a trigger).
// TOYSTAGE_ALLOC_TRACE=N prints where the first N counted allocations were made.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "measure/HeapCount.h"
#include "LineEffect.h"
#include "scripting/ScriptPlayer.h"
#include "backends/null/NullBackend.h"
#include "backends/sdl/SdlBackend.h"
#include "content/StageLoader.h"
#include "core/Stage.h"
#include "render/SceneWalk.h"

namespace ts {
namespace {

constexpr int kFrames = 120;

thread_local size_t t_sdl = 0;
void* SdlMalloc(size_t n) { return ++t_sdl, std::malloc(n); }
void* SdlCalloc(size_t n, size_t size) { return ++t_sdl, std::calloc(n, size); }
void* SdlRealloc(void* p, size_t n) { return ++t_sdl, std::realloc(p, n); }
void SdlFree(void* p) { std::free(p); }

struct Counts {
    size_t total = 0, sdl = 0, ffmpeg = 0;
    size_t ownWorst = 0, ownFrames = 0;        // the engine's own: the most in one frame, frames with any
    size_t rebuildFrames = 0, rebuildOwn = 0;  // frames in which a warmed line effect rebuilt, theirs
};

// What tells a rebuild of a line effect that had its lines already: its first line's width and
// colour are drawn anew (a pass end keeps them), its count stays.
struct LineLook {
    const LineEffect* fx;
    size_t count;
    float width;
    Color color;
    bool operator==(const LineLook&) const = default;
};

// Taken outside the counted part of a frame, into room made before counting.
void Look(const Stage& stage, std::vector<LineLook>& out) {
    out.clear();
    ForEachActive<LineEffect>(stage, [&](const LineEffect& fx) {
        const auto lines = fx.lines();
        const LineRenderer* lr = lines.empty() ? nullptr : lines[0]->lr.get();
        if (lr && out.size() < out.capacity()) out.push_back({&fx, lines.size(), lr->startWidth, lines[0]->color});
    });
}

bool WarmRebuild(const std::vector<LineLook>& before, const std::vector<LineLook>& after) {
    for (const LineLook& a : after)
        for (const LineLook& b : before)
            if (a.fx == b.fx && a.count == b.count && !(a == b)) return true;
    return false;
}

// Plays the road to `from` (stage seconds), then counts kFrames frames of the frame thread.
template <class Frame>
bool CountFrames(Stage& stage, double from, Frame&& frame, Counts& out, std::string& error) {
    InputScript script;
    if (!LoadInputScript(TOYSTAGE_ROADS "/without-video.road", script, error)) return false;
    if (!LoadStage(stage, TOYSTAGE_DEMO_STAGE).loaded) return error = "the demo stage cannot be loaded", false;
    ScriptPlayer player(stage, std::move(script));
    stage.Play();
    const auto step = [&] {
        if (!player.Play(stage.clock().unscaledTime())) return error = player.failure(), false;
        frame();
        return true;
    };
    while (stage.clock().unscaledTime() < from)
        if (!step()) return false;
    std::vector<LineLook> looks, lastLooks;
    looks.reserve(256);
    lastLooks.reserve(256);
    Look(stage, lastLooks);
    if (const char* trace = std::getenv("TOYSTAGE_ALLOC_TRACE")) TraceHeapAllocations(std::stoul(trace));
    CountFfmpegApart(true);
    for (int i = 0; i < kFrames; ++i) {
        const size_t before = HeapAllocationsOfThisThread(), sdl = t_sdl, ffmpeg = FfmpegAllocationsOfThisThread();
        if (!step()) return false;
        const size_t made = HeapAllocationsOfThisThread() - before,
                     ffmpegMade = FfmpegAllocationsOfThisThread() - ffmpeg;
        const size_t own = made - (t_sdl - sdl) - ffmpegMade;
        out.total += made;
        out.sdl += t_sdl - sdl;
        out.ffmpeg += ffmpegMade;
        out.ownWorst = std::max(out.ownWorst, own);
        out.ownFrames += own > 0;
        Look(stage, looks);
        if (WarmRebuild(lastLooks, looks)) {
            ++out.rebuildFrames;
            out.rebuildOwn += own;
        }
        std::swap(looks, lastLooks);
    }
    CountFfmpegApart(false);
    TraceHeapAllocations(0);
    return true;
}

void Windows(benchmark::internal::Benchmark* b) {
    b->ArgName("from");
    for (int seconds : {6, 10, 14, 19, 25}) b->Arg(seconds);
}

void Report(benchmark::State& state, const Counts& c) {
    state.counters["allocs/frame"] = double(c.total) / kFrames;
    state.counters["sdl_allocs/frame"] = double(c.sdl) / kFrames;
    state.counters["ffmpeg_allocs/frame"] = double(c.ffmpeg) / kFrames;
    state.counters["own_allocs/frame"] = double(c.total - c.sdl - c.ffmpeg) / kFrames;
    state.counters["own_worst_frame"] = double(c.ownWorst);
    state.counters["own_allocating_frames"] = double(c.ownFrames);
    state.counters["rebuild_frames"] = double(c.rebuildFrames);
    state.counters["rebuild_frames_own_allocs"] = double(c.rebuildOwn);
}

void BM_DemoFrameAllocationsNull(benchmark::State& state) {
    for (auto _ : state) {
        Stage stage;
        InstallNullBackend(stage);
        Counts c;
        std::string error;
        const auto frame = [&] { stage.RunFrame(Stage::kFixedStep); };
        if (!CountFrames(stage, double(state.range(0)), frame, c, error)) return state.SkipWithError(error.c_str());
        Report(state, c);
    }
}
BENCHMARK(BM_DemoFrameAllocationsNull)->Unit(benchmark::kMillisecond)->Iterations(1)->Apply(Windows);

void BM_DemoFrameAllocationsSdlHeadless(benchmark::State& state) {
    SDL_SetMemoryFunctions(SdlMalloc, SdlCalloc, SdlRealloc, SdlFree);
    for (auto _ : state) {
        Stage stage;
        std::string error;
        std::unique_ptr<SdlBackend> backend = SdlBackend::Start(stage, {true, 1280, 720, true}, error);
        if (!backend) return state.SkipWithError(error.c_str());
        Counts c;
        const auto frame = [&] {
            backend->PumpEvents();
            stage.RunFrame(Stage::kFixedStep);
        };
        if (!CountFrames(stage, double(state.range(0)), frame, c, error)) return state.SkipWithError(error.c_str());
        Report(state, c);
    }
}
BENCHMARK(BM_DemoFrameAllocationsSdlHeadless)->Unit(benchmark::kMillisecond)->Iterations(1)->Apply(Windows);

}  // namespace
}  // namespace ts
