/*
 * Float colour values compared and blended channel by channel.
 */
#pragma once

namespace ts {

// Linear 0..1 channels.
struct Color {
    float r = 0, g = 0, b = 0, a = 0;

    static constexpr Color white() { return {1, 1, 1, 1}; }
    static constexpr Color black() { return {0, 0, 0, 1}; }
    static constexpr Color clear() { return {0, 0, 0, 0}; }
    // t is not clamped: 0 gives x, 1 gives y, and 2 overshoots y by the whole difference.
    static constexpr Color Lerp(Color x, Color y, float t) {
        return {x.r + (y.r - x.r) * t, x.g + (y.g - x.g) * t, x.b + (y.b - x.b) * t, x.a + (y.a - x.a) * t};
    }
    constexpr bool operator==(const Color&) const = default;
};

}  // namespace ts
