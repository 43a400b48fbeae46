#pragma once
#include <array>

#include "core/RectTransform.h"

namespace ts {

// A UI rectangle on the screen (canvas space is screen pixels): corners bottom-left,
// bottom-right, top-right, top-left.
std::array<Vector2, 4> ScreenCorners(const RectTransform& rt);
// The corners' bounds.
Rect ScreenBounds(const RectTransform& rt);
// The overlap of two rectangles (empty when they do not meet).
Rect Intersect(const Rect& a, const Rect& b);

}  // namespace ts
