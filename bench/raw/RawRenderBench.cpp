// The comparison for the engine's render benchmark: the same scene drawn straight with SDL2,
// without an engine in between. Run it beside bench/render under the same display
// (bench/render/run.sh).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

#include "BenchScene.h"
#include "BenchSizes.h"

namespace {

using namespace bench;

// Maps world units to window pixels: the world's origin lands in the middle and y is flipped,
// since it grows upwards in the world and downwards in SDL. At 72 pixels a unit, (1, 1) becomes
// (712, 288).
SDL_Vertex Vertex(float wx, float wy, SDL_Color c, float u, float v) {
    return {{kWidth / 2.f + wx * kPixelsPerUnit, kHeight / 2.f - wy * kPixelsPerUnit}, c, {u, v}};
}

// Channels must lie in 0 to 1. The fraction is cut off, not rounded: 0.5 gives 127.
SDL_Color Byte(float r, float g, float b, float a) {
    return {Uint8(r * 255), Uint8(g * 255), Uint8(b * 255), Uint8(a * 255)};
}

// One iteration is one presented frame. Window, texture, sprite specs and line strips are made
// before the timed loop, so only turning, submitting and presenting are measured.
void BM_RawSdl(benchmark::State& state) {
    const int sprites = int(state.range(0)), lines = int(state.range(1));
    // SDL reads this hint when a texture is created, so it has to come before the picture's.
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        state.SkipWithError(SDL_GetError());
        return;
    }
    SDL_Window* window = SDL_CreateWindow("raw", 0, 0, kWidth, kHeight, SDL_WINDOW_ALLOW_HIGHDPI);
    SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    if (!renderer) renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    SDL_Surface* picture = MakePicture();
    SDL_Texture* texture = SDL_CreateTextureFromSurface(renderer, picture);
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    SDL_FreeSurface(picture);

    // The default seed and one SpriteAt call per sprite, in order, give the same sprites as
    // EngineScene.
    Lcg rng;
    std::vector<SpriteSpec> specs;
    for (int i = 0; i < sprites; ++i) specs.push_back(SpriteAt(rng));
    // The lines do not move: their strips are made once, a quad per segment.
    std::vector<std::vector<SDL_Vertex>> strips(lines);
    std::vector<std::vector<int>> stripIndices(lines);
    for (int i = 0; i < lines; ++i) {
        for (int k = 0; k < kLinePoints; ++k) {
            // Across the segment that leaves the point (for the last one, the one that arrives).
            const int from = std::min(k, kLinePoints - 2);
            float x, y, ax, ay, bx, by;
            LinePoint(i, lines, k, x, y);
            LinePoint(i, lines, from, ax, ay);
            LinePoint(i, lines, from + 1, bx, by);
            // Never zero, as x grows by 16/63 from point to point.
            const float dx = bx - ax, dy = by - ay, len = std::sqrt(dx * dx + dy * dy);
            // The segment's normal, scaled to half the line's width: 0.025 units to either side.
            const float ox = -dy / len * kLineWidth / 2, oy = dx / len * kLineWidth / 2;
            const float t = float(k) / (kLinePoints - 1);
            const SDL_Color c = Byte(1, 0.2f + 0.8f * t, 1 - t, 1);
            strips[i].push_back(Vertex(x + ox, y + oy, c, 0, 0));
            strips[i].push_back(Vertex(x - ox, y - oy, c, 0, 0));
            if (k > 0) {
                // Point k owns vertices 2k and 2k + 1, so both must be pushed before the quad back
                // to point k - 1 is indexed. For k = 1 the triangles are 0, 1, 2 and 1, 3, 2.
                const int b = 2 * (k - 1);
                for (int v : {b, b + 1, b + 2, b + 1, b + 3, b + 2}) stripIndices[i].push_back(v);
            }
        }
    }
    const int quad[6] = {0, 1, 2, 0, 2, 3};
    const float half = kSpriteUnits / 2;
    const auto frame = [&] {
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
        }
        SDL_SetRenderDrawColor(renderer, 16, 16, 32, 255);
        SDL_RenderClear(renderer);
        // Applies to geometry without a texture; the sprites blend by the mode set on their
        // texture.
        SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);  // the lines' colours have alpha
        for (SpriteSpec& s : specs) {
            s.degrees += kTurnPerFrame;
            const float a = s.degrees * std::numbers::pi_v<float> / 180, c = std::cos(a) * s.scale,
                        n = std::sin(a) * s.scale;
            const SDL_Color tint = Byte(s.r, s.g, s.b, s.a);
            // The corners are turned and scaled by hand, c and n already holding the scale. The
            // lower corners take v = 1 because picture rows run downwards.
            const SDL_Vertex v[4] = {
                Vertex(s.x + (-half * c + half * n), s.y + (-half * n - half * c), tint, 0, 1),
                Vertex(s.x + (half * c + half * n), s.y + (half * n - half * c), tint, 1, 1),
                Vertex(s.x + (half * c - half * n), s.y + (half * n + half * c), tint, 1, 0),
                Vertex(s.x + (-half * c - half * n), s.y + (-half * n + half * c), tint, 0, 0),
            };
            SDL_RenderGeometry(renderer, texture, v, 4, quad, 6);
        }
        // Drawn after the sprites, so the lines lie on top.
        for (int i = 0; i < lines; ++i)
            SDL_RenderGeometry(renderer, nullptr, strips[i].data(), int(strips[i].size()), stripIndices[i].data(),
                               int(stripIndices[i].size()));
        SDL_RenderPresent(renderer);
    };
    frame();  // the driver's first draws, as the engine's benchmark leaves them out
    for (auto _ : state) frame();
    SDL_RendererInfo info;
    SDL_GetRendererInfo(renderer, &info);
    // Shows in the results whether the software fallback was used.
    state.SetLabel(info.name);
    SDL_DestroyTexture(texture);
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    SDL_Quit();
}
// Wall time, because a present that waits for the display spends little CPU time.
BENCHMARK(BM_RawSdl)->Apply(Sizes)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
