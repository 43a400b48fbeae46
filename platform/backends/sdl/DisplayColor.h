#pragma once
#include <SDL_pixels.h>

#include <algorithm>

#include "math/Color.h"

namespace ts {

// A colour as the screen shows it, 8 bits a channel. A colour brighter than white (a channel
// above 1, as line effects make with their intensity) keeps its hue and turns towards white by
// how far it goes past 1, the way a glow washes out; plain cut-off would flatten it instead.
inline SDL_Color ToDisplayColor(Color c) {
    const float peak = std::max({c.r, c.g, c.b});
    if (peak > 1) {
        const float toWhite = 1 - 1 / peak;  // 0 at 1, towards 1 as the colour grows
        c.r = c.r / peak + (1 - c.r / peak) * toWhite;
        c.g = c.g / peak + (1 - c.g / peak) * toWhite;
        c.b = c.b / peak + (1 - c.b / peak) * toWhite;
    }
    // Rounded to the nearest; not a number is 0. Per vertex, so no library call.
    const auto byte = [](float v) { return Uint8((v > 0 ? (v < 1 ? v : 1.f) : 0.f) * 255 + 0.5f); };
    return {byte(c.r), byte(c.g), byte(c.b), byte(c.a)};
}

}  // namespace ts
