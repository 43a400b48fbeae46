#pragma once
#include <cstdint>

#include "math/Vector.h"

namespace ts {

// The one shared random source. Every draw of every component comes from here, in call
// order, so a seed fixes a whole run.
class Random {
public:
    static void Seed(uint64_t seed);
    // Uniform in [a, b], both ends possible; a > b is allowed and mirrors the range.
    static float Range(float a, float b);
    // Uniform in [a, b); returns a when b <= a.
    static int Range(int a, int b);
    static float value();  // [0, 1]
    static Vector3 insideUnitSphere();
    static Vector2 insideUnitCircle();

    static uint32_t NextBits();  // raw 32 bits, for callers that need their own mapping
};

}  // namespace ts
