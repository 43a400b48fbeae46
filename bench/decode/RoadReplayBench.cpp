// The busy road replayed on the real backend, every frame drawn (headless, or in a window): what the frame thread
// spends a frame with the stage's pictures and sounds decoded ahead on threads, against its
// peer decoding each on first use on the frame thread, in interleaved rounds of one run.
// Prints p50, p99, p99.9 and max of the logic (the frame without its draw list and present),
// of the whole frame-thread work (events, logic, draw list, present), of that work without the
// time inside SDL's drawing calls (where the software renderer fills pixels, a graphics card's
// job in a window; what is left: events, logic, the draw list, glyphs rasterised, textures made
// and the calls' submission), the medians over the rounds, and the processor time of the whole
// (what the thread did, apart from waits and from time the machine gave to others). The first
// frame (the start) is reported apart. Frames come at 60 a second as in a window, so that the
// threads have the time they would have there.
//
// TOYSTAGE_ROAD (default without-video), TOYSTAGE_SIZE (default 320x180: small, so that the
// software renderer's filling of pixels, a graphics card's work in a window, does not hide what
// else the frame thread does; pictures are decoded and uploaded at their full size either way),
// TOYSTAGE_ROUNDS (default 5), TOYSTAGE_PACED=0 runs frames back to back, TOYSTAGE_SLOW_FRAMES=N
// lists the N frames of each run with the most work (the whole without SDL's drawing calls),
// TOYSTAGE_EXACT_VIDEO=1 has a video wait for its preparation and for every picture as headless
// runs do elsewhere (by default it shows what is ready, as in a window). TOYSTAGE_WINDOW=1 draws
// in a window on $DISPLAY through the renderer a user gets (OpenGL where there is one; under
// Xvfb, Mesa's llvmpipe) at TOYSTAGE_SIZE: vsync off and the dummy sound driver unless
// SDL_RENDER_VSYNC or SDL_AUDIODRIVER say otherwise, preferences in a file of its own under the
// temporary folder. There the drawing calls hand their work to the driver (on llvmpipe the
// present waits for its threads to finish the frame), and "work" still has the textures'
// uploads (SDL_CreateTexture, SDL_UpdateTexture), also shown apart.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "scripting/ScriptPlayer.h"
#include "backends/sdl/RendererTime.h"
#include "backends/sdl/SdlBackend.h"
#include "content/StageLoader.h"
#include "core/Stage.h"
#include "render/Rendering.h"

namespace ts {
namespace {

using Clock = std::chrono::steady_clock;

// Milliseconds of processor time this thread has had: what it did, without the time the
// machine gave to others (it is busy with other work) or it spent waiting.
double ThreadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// The renderer of the window whose OpenGL context is current, and for OpenGL the driver's own
// name for itself (Mesa's llvmpipe on Xvfb).
std::string WindowRenderer() {
    SDL_Window* window = SDL_GL_GetCurrentWindow();
    SDL_Renderer* renderer = window ? SDL_GetRenderer(window) : nullptr;
    SDL_RendererInfo info;
    if (!renderer || SDL_GetRendererInfo(renderer, &info) != 0) return "no OpenGL renderer";
    using GetString = const unsigned char* (*)(unsigned);
    constexpr unsigned kRendererName = 0x1F01;  // GL_RENDERER
    const auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    const auto* name = getString ? reinterpret_cast<const char*>(getString(kRendererName)) : nullptr;
    return std::string(info.name) + (name ? std::string(", ") + name : "");
}

double Ms(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double, std::milli>(to - from).count();
}

std::string Setting(const char* name, const char* otherwise) {
    const char* v = std::getenv(name);
    return v && *v ? v : otherwise;
}

struct Replay {
    std::string drawnBy;                                  // the window's renderer
    double first = 0;                                     // ms: the start's frame
    std::vector<double> logic, whole, work, upload, cpu;  // ms, every later frame
    std::vector<double> times;                            // stage seconds of each later frame
};

struct Settings {
    std::string road;
    bool paced = true, exactVideo = false, window = false;
    int width = 320, height = 180;
};

bool Play(bool ahead, const Settings& settings, Replay& out, std::string& error) {
    InputScript script;
    if (!LoadInputScript(std::string(TOYSTAGE_ROADS) + "/" + settings.road + ".road", script, error)) return false;
    // Never the user's own, and each run from none, as headless runs start.
    const std::filesystem::path preferences =
        std::filesystem::temp_directory_path() / ("toystage-decode-bench-" + std::to_string(getpid()) + ".json");
    std::filesystem::remove(preferences);
    struct Removed {
        const std::filesystem::path& file;
        ~Removed() { std::filesystem::remove(file); }
    } removed{preferences};
    Stage stage;
    SdlOptions options;
    options.headless = !settings.window;
    if (settings.window) options.preferences = preferences;
    options.width = settings.width;
    options.height = settings.height;
    options.decodeAhead = ahead;
    options.exactVideo = settings.exactVideo;
    std::unique_ptr<SdlBackend> backend = SdlBackend::Start(stage, options, error);
    if (!backend) return false;
    if (settings.window) out.drawnBy = WindowRenderer();
    if (!LoadStage(stage, TOYSTAGE_DEMO_STAGE).loaded) return error = "the demo stage cannot be loaded", false;
    ScriptPlayer player(stage, std::move(script));
    stage.Play();
    const Rendering& rendering = *Rendering::Of(stage);
    const auto began = Clock::now();
    while (!player.done() || stage.clock().unscaledTime() < player.end()) {
        const double now = stage.clock().unscaledTime();
        if (!player.Play(now)) return error = player.failure(), false;
        const double cpu = ThreadCpuMs();
        const double inRenderer = InRenderer::total(), inUpload = InUpload::total();
        const auto start = Clock::now();
        backend->PumpEvents();
        const auto events = Clock::now();
        stage.RunFrame(Stage::kFixedStep);
        const auto end = Clock::now();
        const double whole = Ms(start, end);
        if (stage.clock().frameCount() == 1) {
            out.first = whole;
            continue;
        }
        out.logic.push_back(
            std::max(0.0, Ms(events, end) - 1e3 * (rendering.lastCost().drawList + rendering.lastCost().present)));
        out.whole.push_back(whole);
        out.work.push_back(std::max(0.0, whole - 1e3 * (InRenderer::total() - inRenderer)));
        out.upload.push_back(1e3 * (InUpload::total() - inUpload));
        out.cpu.push_back(ThreadCpuMs() - cpu);
        out.times.push_back(now);
        if (settings.paced)
            std::this_thread::sleep_until(
                began + std::chrono::duration_cast<Clock::duration>(
                            std::chrono::duration<double>(double(stage.clock().frameCount()) * Stage::kFixedStep)));
    }
    return true;
}

double Quantile(std::vector<double> v, double q) {
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, size_t(q * double(v.size())))];
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

constexpr double kQuantiles[] = {0.5, 0.99, 0.999, 1.0};
constexpr const char* kQuantileNames[] = {"p50", "p99", "p99.9", "max"};

// Per quantile, the value of each round.
struct Figures {
    std::vector<double> first;
    std::vector<double> logic[4], whole[4], work[4], upload[4], cpu[4];
    void Add(const Replay& r) {
        first.push_back(r.first);
        for (int i = 0; i < 4; ++i) {
            logic[i].push_back(Quantile(r.logic, kQuantiles[i]));
            whole[i].push_back(Quantile(r.whole, kQuantiles[i]));
            work[i].push_back(Quantile(r.work, kQuantiles[i]));
            upload[i].push_back(Quantile(r.upload, kQuantiles[i]));
            cpu[i].push_back(Quantile(r.cpu, kQuantiles[i]));
        }
    }
};

void ListSlowest(const char* mode, const Replay& r, size_t n) {
    std::vector<size_t> order(r.whole.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    n = std::min(n, order.size());
    std::partial_sort(order.begin(), order.begin() + long(n), order.end(),
                      [&](size_t a, size_t b) { return r.work[a] > r.work[b]; });
    for (size_t k = 0; k < n; ++k)
        std::printf(
            "  %-6s slow frame at %7.3f s: whole %7.3f ms, without SDL's drawing %7.3f ms (uploads %7.3f ms), logic "
            "%7.3f ms\n",
            mode, r.times[order[k]], r.whole[order[k]], r.work[order[k]], r.upload[order[k]], r.logic[order[k]]);
}

void BM_RoadReplayDecodeAheadAgainstFirstUse(benchmark::State& state) {
    Settings settings;
    settings.road = Setting("TOYSTAGE_ROAD", "without-video");
    settings.paced = Setting("TOYSTAGE_PACED", "1") != "0";
    settings.exactVideo = Setting("TOYSTAGE_EXACT_VIDEO", "0") != "0";
    settings.window = Setting("TOYSTAGE_WINDOW", "0") != "0";
    std::sscanf(Setting("TOYSTAGE_SIZE", "320x180").c_str(), "%dx%d", &settings.width, &settings.height);
    if (settings.window) {
        setenv("SDL_RENDER_VSYNC", "0", 0);  // frames paced here, not by the display's presents
        setenv("SDL_AUDIODRIVER", "dummy", 0);
    }
    const int rounds = std::max(1, std::atoi(Setting("TOYSTAGE_ROUNDS", "5").c_str()));
    const size_t slow = size_t(std::atoi(Setting("TOYSTAGE_SLOW_FRAMES", "0").c_str()));
    Figures ahead, firstUse;
    std::string drawnBy = "headless";
    for (auto _ : state) {
        for (int round = 0; round < rounds; ++round) {
            // Each round starts with the other, so that neither always meets a warmer disk cache.
            for (int turn = 0; turn < 2; ++turn) {
                const bool decodeAhead = (round + turn) % 2 == 0;
                Replay r;
                std::string error;
                if (!Play(decodeAhead, settings, r, error)) return state.SkipWithError(error.c_str());
                (decodeAhead ? ahead : firstUse).Add(r);
                if (settings.window) drawnBy = "in a window (" + r.drawnBy + ")";
                if (slow) ListSlowest(decodeAhead ? "ahead" : "first", r, slow);
            }
        }
    }
    std::printf(
        "road %s at %dx%d %s, %d rounds, video %s; ms, medians over the rounds (decode ahead | first use | "
        "ratio)\n",
        settings.road.c_str(), settings.width, settings.height, drawnBy.c_str(), rounds,
        settings.exactVideo ? "waited for" : "as in a window");
    const auto row = [](const char* what, const std::vector<double>& a, const std::vector<double>& f) {
        if (Median(f) > 0)
            std::printf("  %-12s %9.3f | %9.3f | %6.2f\n", what, Median(a), Median(f), Median(a) / Median(f));
        else
            std::printf("  %-12s %9.3f | %9.3f |\n", what, Median(a), Median(f));
    };
    row("first frame", ahead.first, firstUse.first);
    for (int i = 0; i < 4; ++i)
        row((std::string("logic ") + kQuantileNames[i]).c_str(), ahead.logic[i], firstUse.logic[i]);
    for (int i = 0; i < 4; ++i)
        row((std::string("whole ") + kQuantileNames[i]).c_str(), ahead.whole[i], firstUse.whole[i]);
    for (int i = 0; i < 4; ++i)
        row((std::string("work ") + kQuantileNames[i]).c_str(), ahead.work[i], firstUse.work[i]);
    for (int i = 0; i < 4; ++i)
        row((std::string("upload ") + kQuantileNames[i]).c_str(), ahead.upload[i], firstUse.upload[i]);
    for (int i = 0; i < 4; ++i) row((std::string("cpu ") + kQuantileNames[i]).c_str(), ahead.cpu[i], firstUse.cpu[i]);
    std::printf(
        "  (work: the whole without the time inside SDL's drawing calls; upload: the part of it inside SDL's "
        "calls that make or fill textures)\n");
    std::fflush(stdout);
    state.counters["logic_p99.9_ms"] = Median(ahead.logic[2]);
    state.counters["whole_max_ms"] = Median(ahead.whole[3]);
    state.counters["work_max_ms"] = Median(ahead.work[3]);
    state.counters["first_use_logic_p99.9_ms"] = Median(firstUse.logic[2]);
    state.counters["first_use_whole_max_ms"] = Median(firstUse.whole[3]);
}
BENCHMARK(BM_RoadReplayDecodeAheadAgainstFirstUse)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

}  // namespace
}  // namespace ts
