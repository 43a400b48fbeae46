#pragma once
// Conventions every line-effect path generator shares: points in the effect's local space with
// z = 0, angles in degrees counter-clockwise from local +X, rounding half to even.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "math/Vector.h"

namespace ts {

inline constexpr float kDegToRad = 0.0174532924f;  // pi / 180 as a 32-bit float

// The unit direction at `degrees`: 0 right, 90 up, 180 left, 270 down.
inline Vector3 DirectionAt(float degrees) {
    float r = degrees * kDegToRad;
    return {std::cos(r), std::sin(r), 0};
}

// Signed turn from one heading to another, in (-180, 180].
inline float AngleDiff(float from, float to) {
    float t = to - from;
    float d = std::clamp(t - std::floor(t / 360.f) * 360.f, 0.f, 360.f);
    return d > 180.f ? d - 360.f : d;
}

// Half to even (2.5 gives 2, 3.5 gives 4, -2.5 gives -2), as a 32-bit integer; beyond its
// range, the nearer end.
inline int32_t RoundToInt(float x) {
    float r = std::nearbyint(x);
    if (std::isnan(r)) return 0;
    if (r <= -2147483648.f) return INT32_MIN;
    if (r >= 2147483648.f) return INT32_MAX;
    return int32_t(r);
}

// The most segments a path walks, in every line effect, whatever its length asks for.
inline constexpr int kMaxPathSegments = 512;

}  // namespace ts
