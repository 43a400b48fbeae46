#pragma once
#include "math/Color.h"
#include "math/Rect.h"
#include "render/DrawList.h"

namespace ts {

// A geometry item that is one upright rectangle of one colour showing an upright part of its
// picture, as most sprites and images are: a backend can draw it as a rectangle copy, the
// fast path of a software renderer, instead of two textured triangles.
struct AlignedQuad {
    Rect rect;              // pixels, origin bottom-left, y up
    Vector2 uvTopLeft;      // the picture's point at the rectangle's top-left
    Vector2 uvBottomRight;  // and at its bottom-right: below the top-left's on either axis means mirrored
    Color color;
};

// True, with `quad` filled in, when `item`'s triangles are such a rectangle. Rotated, skewed
// or per-vertex coloured geometry, and anything but one quad, is not.
bool FindAlignedQuad(const DrawList& list, const DrawItem& item, AlignedQuad& quad);

}  // namespace ts
