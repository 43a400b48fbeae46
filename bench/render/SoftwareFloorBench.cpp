// The software path against its floor: the demo stage's idle headless frame at 1280 × 720
// (logic, mixing, the draw list and SDL's software renderer into a picture in memory) beside
// two blended full-screen texture copies by the same renderer into a surface of that size,
// taking turns in one run. Reports the median of each over the rounds, their spread and the
// ratio. No display needed.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <vector>

#include "backends/sdl/SdlBackend.h"
#include "content/StageLoader.h"
#include "core/Stage.h"

namespace ts {
namespace {

constexpr int kWidth = 1280, kHeight = 720;
constexpr int kRounds = 15, kFramesARound = 30;
constexpr double kSettle = 3;  // seconds of stage time before measuring: the start's moves are over

using Clock = std::chrono::steady_clock;

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

// Milliseconds a call of `f`, averaged over one round.
template <class F>
double Round(F&& f) {
    const auto start = Clock::now();
    for (int i = 0; i < kFramesARound; ++i) f();
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count() / kFramesARound;
}

// The floor: what any full-screen picture with an alpha channel costs twice over.
class TwoCopies {
public:
    TwoCopies() {
        target_ = SDL_CreateRGBSurfaceWithFormat(0, kWidth, kHeight, 32, SDL_PIXELFORMAT_ARGB8888);
        renderer_ = SDL_CreateSoftwareRenderer(target_);
        SDL_Surface* picture = SDL_CreateRGBSurfaceWithFormat(0, kWidth, kHeight, 32, SDL_PIXELFORMAT_RGBA32);
        auto* p = static_cast<uint8_t*>(picture->pixels);
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                uint8_t* px = p + y * picture->pitch + x * 4;
                px[0] = uint8_t(x), px[1] = uint8_t(y), px[2] = uint8_t(x ^ y), px[3] = uint8_t(128 + (x + y) % 128);
            }
        texture_ = SDL_CreateTextureFromSurface(renderer_, picture);
        SDL_FreeSurface(picture);
        SDL_SetTextureBlendMode(texture_, SDL_BLENDMODE_BLEND);
    }
    ~TwoCopies() {
        SDL_DestroyTexture(texture_);
        SDL_DestroyRenderer(renderer_);
        SDL_FreeSurface(target_);
    }
    TwoCopies(const TwoCopies&) = delete;
    TwoCopies& operator=(const TwoCopies&) = delete;
    bool ok() const { return texture_ != nullptr; }
    void Draw() {
        SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
        SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
        SDL_RenderPresent(renderer_);
    }

private:
    SDL_Surface* target_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* texture_ = nullptr;
};

void BM_HeadlessDemoFrameAgainstTwoCopies(benchmark::State& state) {
    Stage stage;
    std::string error;
    std::unique_ptr<SdlBackend> backend = SdlBackend::Start(stage, {true, kWidth, kHeight, true}, error);
    if (!backend) return state.SkipWithError(error.c_str());
    if (!LoadStage(stage, TOYSTAGE_DEMO_STAGE).loaded) return state.SkipWithError("the demo stage cannot be loaded");
    stage.Play();
    const auto frame = [&] {
        backend->PumpEvents();
        stage.RunFrame(Stage::kFixedStep);
    };
    while (stage.clock().unscaledTime() < kSettle) frame();
    TwoCopies copies;
    if (!copies.ok()) return state.SkipWithError(SDL_GetError());
    std::vector<double> demo, floor, ratio;
    for (auto _ : state) {
        for (int r = 0; r < kRounds; ++r) {
            demo.push_back(Round(frame));
            floor.push_back(Round([&] { copies.Draw(); }));
            ratio.push_back(demo.back() / floor.back());
        }
    }
    const auto spread = [](const std::vector<double>& v) {
        return *std::max_element(v.begin(), v.end()) - *std::min_element(v.begin(), v.end());
    };
    state.counters["demo_ms"] = Median(demo);
    state.counters["demo_spread_ms"] = spread(demo);
    state.counters["two_copies_ms"] = Median(floor);
    state.counters["two_copies_spread_ms"] = spread(floor);
    state.counters["ratio"] = Median(ratio);
}
BENCHMARK(BM_HeadlessDemoFrameAgainstTwoCopies)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

}  // namespace
}  // namespace ts
