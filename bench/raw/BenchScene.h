#pragma once
// The scene both render benchmarks draw, the engine's and the raw SDL2 one: at 1280 × 720
// through a camera 10 world units high, rotated, scaled, tinted sprites of a 64 × 64 picture
// (1,000 in the first size) and polylines of 64 points with a two-colour gradient (100).
#include <SDL.h>

#include <cmath>
#include <cstdint>
#include <numbers>

namespace bench {

inline constexpr int kWidth = 1280, kHeight = 720;       // pixels
inline constexpr float kPixelsPerUnit = kHeight / 10.f;  // the camera shows 10 world units
inline constexpr int kLinePoints = 64;
inline constexpr int kPicture = 64;           // pixels
inline constexpr float kSpriteUnits = 0.64f;  // the picture at 100 pixels a unit
inline constexpr float kLineWidth = 0.05f;    // world units
inline constexpr float kTurnPerFrame = 1.5f;  // degrees

// The same numbers for both, from a fixed seed.
struct Lcg {
    uint32_t s = 12345;
    float Next(float a, float b) {
        s = s * 1664525u + 1013904223u;
        return a + (b - a) * float(s >> 8) / float(1 << 24);
    }
};

struct SpriteSpec {
    float x, y, degrees, scale;  // world units, degrees
    float r, g, b, a;
};

inline SpriteSpec SpriteAt(Lcg& rng) {
    SpriteSpec s;
    s.x = rng.Next(-8.5f, 8.5f);
    s.y = rng.Next(-4.5f, 4.5f);
    s.degrees = rng.Next(0, 360);
    s.scale = rng.Next(0.5f, 1.5f);
    s.r = rng.Next(0.5f, 1);
    s.g = rng.Next(0.5f, 1);
    s.b = rng.Next(0.5f, 1);
    s.a = rng.Next(0.6f, 1);
    return s;
}

// Point k of line i of `lines`, world units.
inline void LinePoint(int i, int lines, int k, float& x, float& y) {
    x = -8 + 16 * float(k) / (kLinePoints - 1);
    y = -4.5f + 9 * float(i) / float(lines - 1) + 0.3f * std::sin(float(k) * 0.35f + float(i));
}

// The picture: a soft round spot, white with its alpha falling off to the edge.
inline SDL_Surface* MakePicture() {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, kPicture, kPicture, 32, SDL_PIXELFORMAT_RGBA32);
    auto* p = static_cast<uint8_t*>(s->pixels);
    for (int y = 0; y < kPicture; ++y)
        for (int x = 0; x < kPicture; ++x) {
            const float dx = (float(x) + 0.5f) / kPicture * 2 - 1, dy = (float(y) + 0.5f) / kPicture * 2 - 1;
            const float a = std::fmax(0.f, 1 - std::sqrt(dx * dx + dy * dy));
            uint8_t* px = p + y * s->pitch + x * 4;
            px[0] = 255;
            px[1] = uint8_t(200 + 55 * a);
            px[2] = uint8_t(120 + 135 * a);
            px[3] = uint8_t(255 * a);
        }
    return s;
}

}  // namespace bench
