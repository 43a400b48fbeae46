/*
 * Describes shapes as a bounding box plus a signed distance function, negative inside and positive
 * outside, both in pixels. Each builder works out its box at once and captures its geometry in a
 * lambda that runs later, once per queried point. The combiners copy their operands' distance
 * functions into a new one, so a nested shape is evaluated as a chain of calls. Star and Regular
 * only place corners on a circle and leave the rest to Polygon.
 */
#include "Shapes.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace assetgen {
namespace {
constexpr float kTau = 2 * std::numbers::pi_v<float>;

// Turn 0 is the top and turns run clockwise: 0.25 gives sine 1 and cosine 0, the rightmost point.
// The cosine is subtracted because y grows downwards.
Vec OnCircle(Vec c, float r, float turn) { return {c.x + r * std::sin(turn * kTau), c.y - r * std::cos(turn * kTau)}; }
}  // namespace

Shape Circle(Vec c, float r) {
    return {c.x - r, c.y - r, c.x + r, c.y + r, [=](float x, float y) { return Length(x - c.x, y - c.y) - r; }};
}

Shape Ring(Vec c, float r, float hw) {
    float o = r + hw;
    return {c.x - o, c.y - o, c.x + o, c.y + o,
            [=](float x, float y) { return std::fabs(Length(x - c.x, y - c.y) - r) - hw; }};
}

Shape RoundRect(Vec c, Vec h, float cr) {
    // A corner cannot be rounder than the shorter half side: half sizes 10 and 4 with radius 6 use
    // 4, which makes the short ends half circles.
    cr = std::min({cr, h.x, h.y});
    return {c.x - h.x, c.y - h.y, c.x + h.x, c.y + h.y, [=](float x, float y) {
                // Offset from the corner of the rectangle shrunk by the radius. With half sizes 10
                // and 4 and radius 2, a point 11 right and 6 down of the centre gives (3, 4), so
                // its distance is 5 - 2 = 3.
                float qx = std::fabs(x - c.x) - h.x + cr, qy = std::fabs(y - c.y) - h.y + cr;
                return Length(std::max(qx, 0.0f), std::max(qy, 0.0f)) + std::min(std::max(qx, qy), 0.0f) - cr;
            }};
}

Shape Capsule(Vec a, Vec b, float r) {
    Vec d = b - a;
    // The floor avoids a division by zero when both ends coincide; t is then 0 and the capsule is
    // a circle.
    float len2 = std::max(1e-6f, d.x * d.x + d.y * d.y);
    return {std::min(a.x, b.x) - r, std::min(a.y, b.y) - r, std::max(a.x, b.x) + r, std::max(a.y, b.y) + r,
            [=](float x, float y) {
                float t = std::clamp(((x - a.x) * d.x + (y - a.y) * d.y) / len2, 0.0f, 1.0f);
                return Length(x - (a.x + d.x * t), y - (a.y + d.y * t)) - r;
            }};
}

Shape Polygon(std::vector<Vec> pts) {
    // Starts inside out so that the first point sets all four sides.
    Shape s{1e9f, 1e9f, -1e9f, -1e9f, nullptr};
    for (Vec p : pts) {
        s.x0 = std::min(s.x0, p.x), s.y0 = std::min(s.y0, p.y);
        s.x1 = std::max(s.x1, p.x), s.y1 = std::max(s.y1, p.y);
    }
    s.distance = [pts = std::move(pts)](float x, float y) {
        float best = 1e30f;
        bool inside = false;
        // j trails i and starts at the last point, so the closing edge is measured too.
        for (size_t i = 0, j = pts.size() - 1; i < pts.size(); j = i++) {
            Vec a = pts[j], b = pts[i], e = b - a;
            float t =
                std::clamp(((x - a.x) * e.x + (y - a.y) * e.y) / std::max(1e-6f, e.x * e.x + e.y * e.y), 0.0f, 1.0f);
            best = std::min(best, Length(x - (a.x + e.x * t), y - (a.y + e.y * t)));
            // Even-odd rule: each edge crossed to the right of the point flips the answer. The
            // uneven comparison counts a shared corner once and skips level edges, so e.y is not 0
            // in the division.
            if ((a.y > y) != (b.y > y) && x < a.x + (y - a.y) * e.x / e.y) inside = !inside;
        }
        return inside ? -best : best;
    };
    return s;
}

Shape Star(Vec c, float outer, float inner, int points, float turn) {
    std::vector<Vec> pts;
    // Tips and notches alternate: 5 points make 10 corners, 0.1 turn apart.
    for (int i = 0; i < points * 2; ++i) pts.push_back(OnCircle(c, i % 2 ? inner : outer, turn + i / (2.0f * points)));
    return Polygon(std::move(pts));
}

Shape Regular(Vec c, float r, int sides, float turn) {
    std::vector<Vec> pts;
    for (int i = 0; i < sides; ++i) pts.push_back(OnCircle(c, r, turn + float(i) / sides));
    return Polygon(std::move(pts));
}

Shape Arc(Vec c, float r, float hw, float from, float to) {
    Vec a = OnCircle(c, r, from), b = OnCircle(c, r, to);
    float mid = (from + to) * 0.5f, half = (to - from) * 0.5f;
    // Keeps the box of the whole ring, which also holds the round ends.
    Shape ring = Ring(c, r, hw);
    ring.distance = [=](float x, float y) {
        float angle = std::atan2(x - c.x, -(y - c.y)) / kTau;  // turns clockwise from the top
        // Wraps the difference to half a turn either way, so an arc from 0.9 to 1.1 contains the
        // angle 0.05: 0.05 - 1 becomes 0.05.
        float off = std::remainder(angle - mid, 1.0f);
        if (std::fabs(off) <= half) return std::fabs(Length(x - c.x, y - c.y) - r) - hw;
        return std::min(Length(x - a.x, y - a.y), Length(x - b.x, y - b.y)) - hw;
    };
    return ring;
}

Shape Union(Shape a, Shape b) {
    return {std::min(a.x0, b.x0), std::min(a.y0, b.y0), std::max(a.x1, b.x1), std::max(a.y1, b.y1),
            [da = a.distance, db = b.distance](float x, float y) { return std::min(da(x, y), db(x, y)); }};
}

Shape Subtract(Shape from, Shape cut) {
    from.distance = [da = from.distance, db = cut.distance](float x, float y) { return std::max(da(x, y), -db(x, y)); };
    // Cutting can only shrink a shape, so the first box still holds.
    return from;
}

Shape Intersect(Shape a, Shape b) {
    // The overlap of both boxes; for operands that lie apart it comes out inverted.
    return {std::max(a.x0, b.x0), std::max(a.y0, b.y0), std::min(a.x1, b.x1), std::min(a.y1, b.y1),
            [da = a.distance, db = b.distance](float x, float y) { return std::max(da(x, y), db(x, y)); }};
}

Shape MirrorX(Shape s, float axis) {
    // The sides swap roles: a box from 2 to 5 mirrored about 10 runs from 15 to 18.
    return {2 * axis - s.x1, s.y0, 2 * axis - s.x0, s.y1,
            [d = s.distance, axis](float x, float y) { return d(2 * axis - x, y); }};
}

}  // namespace assetgen
