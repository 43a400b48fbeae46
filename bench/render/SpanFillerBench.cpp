// The software path's span filler against SDL's own triangles, in turns in one run, headless (no
// display needed):
// - the demo's road with the video at 1280 × 720, every frame drawn, replayed whole with the
//   filler and without it by turns: the median frame (events, logic, draw list, drawing) and the
//   median time inside the drawing, the median of each round's ratio;
// - the render benchmark's 1,000 turned, tinted, see-through sprites filled into a 1280 × 720
//   surface by the filler and by SDL_RenderGeometry: nanoseconds a pixel covered.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "BenchScene.h"
#include "backends/sdl/RendererTime.h"
#include "backends/sdl/SdlBackend.h"
#include "backends/sdl/SdlRenderOut.h"
#include "backends/sdl/SpanFiller.h"
#include "content/StageLoader.h"
#include "core/Stage.h"
#include "scripting/ScriptPlayer.h"

namespace ts {
namespace {

using Clock = std::chrono::steady_clock;

// Takes a copy, so the caller's samples keep their order. An even count averages the two middle
// values, so 4, 1, 3, 2 gives 2.5; no samples give 0.
double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

double Ms(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double, std::milli>(to - from).count();
}

struct RoadRound {
    double frame = 0, drawing = 0;  // ms, medians over the road's frames after the first
};

// Each call builds its own stage and backend and plays the script from its start, so both ways of
// drawing get the same input and neither inherits the other's state. `out` is written only once
// the whole road has played.
bool Road(bool spans, RoadRound& out, std::string& error) {
    InputScript script;
    if (!LoadInputScript(std::string(TOYSTAGE_ROADS) + "/with-video.road", script, error)) return false;
    Stage stage;
    std::unique_ptr<SdlBackend> backend = SdlBackend::Start(stage, {true, 1280, 720, true}, error);
    if (!backend) return false;
    // Chosen before the stage loads, so no frame is drawn the other way.
    backend->renderOut().FillSpans(spans);
    if (!LoadStage(stage, TOYSTAGE_DEMO_STAGE).loaded) return error = "the demo stage cannot be loaded", false;
    ScriptPlayer player(stage, std::move(script));
    stage.Play();
    std::vector<double> frames, drawing;
    // Runs on until the player is done and the stage clock has reached its end time, whichever
    // comes later.
    while (!player.done() || stage.clock().unscaledTime() < player.end()) {
        if (!player.Play(stage.clock().unscaledTime())) return error = player.failure(), false;
        // The renderer's time is a running total in seconds, so a frame's share is the difference
        // across it, times 1,000 for milliseconds.
        const double inRenderer = InRenderer::total();
        const auto start = Clock::now();
        backend->PumpEvents();
        stage.RunFrame(Stage::kFixedStep);
        if (stage.clock().frameCount() == 1) continue;
        frames.push_back(Ms(start, Clock::now()));
        drawing.push_back(1e3 * (InRenderer::total() - inRenderer));
    }
    out = {Median(frames), Median(drawing)};
    return true;
}

// Index 0 is SDL's own drawing and 1 the filler. A round's ratio pairs two runs made one after the
// other, so a slow drift in the machine's speed touches both; 12 ms with the filler against 16 ms
// without gives 0.75.
void BM_RoadWithVideoSpansAgainstSdl(benchmark::State& state) {
    constexpr int kRounds = 5;
    std::vector<double> frame[2], drawing[2], ratio, drawingRatio;
    for (auto _ : state)
        for (int r = 0; r < kRounds; ++r) {
            RoadRound round[2];
            for (int spans = 0; spans < 2; ++spans) {
                std::string error;
                if (!Road(spans == 1, round[spans], error)) return state.SkipWithError(error.c_str());
                frame[spans].push_back(round[spans].frame);
                drawing[spans].push_back(round[spans].drawing);
            }
            ratio.push_back(round[1].frame / round[0].frame);
            drawingRatio.push_back(round[1].drawing / round[0].drawing);
        }
    state.counters["sdl_frame_ms"] = Median(frame[0]);
    state.counters["spans_frame_ms"] = Median(frame[1]);
    state.counters["frame_ratio"] = Median(ratio);
    state.counters["sdl_drawing_ms"] = Median(drawing[0]);
    state.counters["spans_drawing_ms"] = Median(drawing[1]);
    state.counters["drawing_ratio"] = Median(drawingRatio);
}
// One iteration, since the rounds are looped inside. The time the library reports also covers
// loading, so the counters are what to read.
BENCHMARK(BM_RoadWithVideoSpansAgainstSdl)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

// The render benchmark's sprites, as the engine hands them to SDL: two triangles each.
struct Sprites {
    std::vector<SDL_Vertex> vertices;
    std::vector<int> indices;
    // Whole squares are summed, without clipping at the surface's edge. Both ways of drawing are
    // divided by this same number, so it does not affect their ratio.
    double pixels = 0;  // covered, counting overlaps
    Sprites() {
        bench::Lcg rng;
        const float side = bench::kSpriteUnits * bench::kPixelsPerUnit;
        for (int i = 0; i < 1000; ++i) {
            const bench::SpriteSpec s = bench::SpriteAt(rng);
            // The cosine and sine below already carry half the side. With half 10 and a turn of 90
            // degrees, c is 0 and sn 10, so corner (-1, -1) lands at (cx + 10, cy - 10) while its
            // texture coordinate stays (0, 0).
            const float half = side * s.scale / 2, turn = s.degrees * std::numbers::pi_v<float> / 180;
            const float c = std::cos(turn) * half, sn = std::sin(turn) * half;
            // Positions count from the middle of the picture with y upwards; SDL's y runs down,
            // hence the minus.
            const float cx = bench::kWidth / 2.f + s.x * bench::kPixelsPerUnit,
                        cy = bench::kHeight / 2.f - s.y * bench::kPixelsPerUnit;
            const SDL_Color tint{Uint8(s.r * 255), Uint8(s.g * 255), Uint8(s.b * 255), Uint8(s.a * 255)};
            // Read before the corners are added: the third sprite has base 8 and indices 8, 9, 10
            // and 8, 10, 11.
            const int base = int(vertices.size());
            const float corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
            for (const auto& k : corners)
                vertices.push_back(
                    {{cx + k[0] * c - k[1] * sn, cy + k[0] * sn + k[1] * c}, tint, {(k[0] + 1) / 2, (k[1] + 1) / 2}});
            for (int k : {0, 1, 2, 0, 2, 3}) indices.push_back(base + k);
            pixels += double(side * s.scale) * double(side * s.scale);
        }
    }
};

void BM_FillerAgainstSdlTrianglesPerPixel(benchmark::State& state) {
    SDL_Surface* target =
        SDL_CreateRGBSurfaceWithFormat(0, bench::kWidth, bench::kHeight, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(target);
    SDL_Surface* picture = bench::MakePicture();
    // Streaming, because SDL locks only such textures, and the filler gets its texels through the
    // lock below.
    SDL_Texture* texture =
        SDL_CreateTexture(renderer, picture->format->format, SDL_TEXTUREACCESS_STREAMING, picture->w, picture->h);
    SDL_UpdateTexture(texture, nullptr, picture->pixels, picture->pitch);
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    SDL_FreeSurface(picture);
    const Sprites sprites;
    SpanFiller::Texels texels;
    void* pixels = nullptr;
    SDL_QueryTexture(texture, &texels.format, nullptr, &texels.width, &texels.height);
    SDL_LockTexture(texture, nullptr, &pixels, &texels.pitch);
    SDL_UnlockTexture(texture);  // the software renderer's pixels stay where they are
    texels.pixels = static_cast<const uint8_t*>(pixels);
    const SpanFiller filler(target, {0, 0, target->w, target->h});
    constexpr int kRounds = 15, kFramesARound = 5;
    std::vector<double> sdl, spans, ratio;
    // Milliseconds times 1e6 are nanoseconds: 50 ms for 5 frames of 2,000,000 pixels is 5 ns a
    // pixel.
    const auto round = [&](auto&& draw) {
        const auto start = Clock::now();
        for (int i = 0; i < kFramesARound; ++i) draw();
        return Ms(start, Clock::now()) * 1e6 / kFramesARound / sprites.pixels;  // ns a pixel
    };
    for (auto _ : state)
        for (int r = 0; r < kRounds; ++r) {
            sdl.push_back(round([&] {
                SDL_RenderGeometry(renderer, texture, sprites.vertices.data(), int(sprites.vertices.size()),
                                   sprites.indices.data(), int(sprites.indices.size()));
                // SDL batches its render commands; without the flush the drawing could happen
                // after the clock is read.
                SDL_RenderFlush(renderer);
            }));
            spans.push_back(round([&] {
                const auto& v = sprites.vertices;
                const auto& i = sprites.indices;
                for (size_t k = 0; k + 2 < i.size(); k += 3)
                    filler.Triangle(&texels, v[i[k]], v[i[k + 1]], v[i[k + 2]]);
            }));
            ratio.push_back(spans.back() / sdl.back());
        }
    state.counters["sdl_ns_a_pixel"] = Median(sdl);
    state.counters["spans_ns_a_pixel"] = Median(spans);
    state.counters["ratio"] = Median(ratio);
    // The texture belongs to the renderer, and the renderer draws into the surface, so they go in
    // that order.
    SDL_DestroyTexture(texture);
    SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(target);
}
BENCHMARK(BM_FillerAgainstSdlTrianglesPerPixel)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

}  // namespace
}  // namespace ts
