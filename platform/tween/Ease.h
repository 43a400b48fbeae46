#pragma once

namespace ts {

// How a tween's progress (0..1 of its duration) maps to the share of the way covered.
enum class Ease { linear, inQuad, outQuad, inOutQuad };

// `t` is clamped to 0..1; every ease gives 0 at 0 and 1 at 1.
float Evaluate(Ease ease, float t);

}  // namespace ts
