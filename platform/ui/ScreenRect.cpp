/*
 * Turns a UI rectangle's local corners into screen positions, takes their upright bounds, and
 * overlaps two such bounds. For a rotated rectangle the bounds are therefore larger than the
 * rectangle itself.
 */
#include "ui/ScreenRect.h"

#include <algorithm>

namespace ts {

std::array<Vector2, 4> ScreenCorners(const RectTransform& rt) {
    Rect r = rt.rect();
    const Vector2 local[4] = {r.min(), {r.x + r.width, r.y}, r.max(), {r.x, r.y + r.height}};
    std::array<Vector2, 4> out;
    for (size_t i = 0; i < 4; ++i) {
        Vector3 p = rt.TransformPoint(local[i]);
        out[i] = {p.x, p.y};
    }
    return out;
}

Rect ScreenBounds(const RectTransform& rt) {
    auto c = ScreenCorners(rt);
    float x0 = std::min({c[0].x, c[1].x, c[2].x, c[3].x}), x1 = std::max({c[0].x, c[1].x, c[2].x, c[3].x});
    float y0 = std::min({c[0].y, c[1].y, c[2].y, c[3].y}), y1 = std::max({c[0].y, c[1].y, c[2].y, c[3].y});
    return {x0, y0, x1 - x0, y1 - y0};
}

Rect Intersect(const Rect& a, const Rect& b) {
    float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    float x1 = std::min(a.x + a.width, b.x + b.width), y1 = std::min(a.y + a.height, b.y + b.height);
    // Touching edges count as no overlap: 0..10 against 10..20 gives x0 = x1 = 10 and a zero-size
    // result, never a negative width.
    if (x1 <= x0 || y1 <= y0) return {x0, y0, 0, 0};
    return {x0, y0, x1 - x0, y1 - y0};
}

}  // namespace ts
