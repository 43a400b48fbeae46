/*
 * An axis-aligned rectangle kept as its low corner and size, from which the other points are
 * computed.
 */
#pragma once
#include "math/Vector.h"

namespace ts {

struct Rect {
    float x = 0, y = 0, width = 0, height = 0;

    constexpr Vector2 min() const { return {x, y}; }
    constexpr Vector2 max() const { return {x + width, y + height}; }
    constexpr Vector2 size() const { return {width, height}; }
    constexpr Vector2 center() const { return {x + width / 2, y + height / 2}; }
    // Corners (1, 2) and (4, 6) give width 3, height 4; lo must not exceed hi, or a size turns
    // negative.
    static constexpr Rect Between(Vector2 lo, Vector2 hi) { return {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y}; }
    // The smallest holding both.
    constexpr Rect Encapsulating(const Rect& o) const {
        const Vector2 a = max(), b = o.max();
        return Between({x < o.x ? x : o.x, y < o.y ? y : o.y}, {a.x > b.x ? a.x : b.x, a.y > b.y ? a.y : b.y});
    }
    // Edges count as inside, upper ones too.
    constexpr bool Contains(Vector2 p) const { return p.x >= x && p.y >= y && p.x <= x + width && p.y <= y + height; }
    constexpr bool operator==(const Rect&) const = default;
};

}  // namespace ts
