/*
 * Grows a box around points: Around starts it at one point with zero size, and Encapsulate then
 * stretches it to further points.
 */
#pragma once
#include <algorithm>

#include "math/Vector.h"

namespace ts {

// An axis-aligned box in world space.
struct Bounds {
    Vector3 min, max;

    Vector3 center() const { return (min + max) * 0.5f; }
    Vector3 size() const { return max - min; }

    static Bounds Around(Vector3 p) { return {p, p}; }
    void Encapsulate(Vector3 p) {
        // A point already inside changes nothing.
        min = {std::min(min.x, p.x), std::min(min.y, p.y), std::min(min.z, p.z)};
        max = {std::max(max.x, p.x), std::max(max.y, p.y), std::max(max.z, p.z)};
    }
    bool operator==(const Bounds&) const = default;
};

}  // namespace ts
