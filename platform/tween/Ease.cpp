/*
 * Maps clamped progress to an eased share; the two halves of inOutQuad meet at t = 0.5, where both
 * formulas give 0.5.
 */
#include "tween/Ease.h"

#include <algorithm>

namespace ts {

float Evaluate(Ease ease, float t) {
    t = std::clamp(t, 0.f, 1.f);
    switch (ease) {
        case Ease::linear:
            return t;
        case Ease::inQuad:
            return t * t;
        case Ease::outQuad:
            return t * (2 - t);
        case Ease::inOutQuad:
            return t < 0.5f ? 2 * t * t : 1 - 2 * (1 - t) * (1 - t);
    }
    return t;
}

}  // namespace ts
