#pragma once
#include <cstdint>
#include <span>
#include <vector>

#include "math/Color.h"
#include "math/Gradient.h"
#include "math/Vector.h"

namespace ts {

struct StripVertex {
    Vector3 position;  // world
    Color color;
    float along = 0;  // fraction of the line's length whose colour it takes
};

struct LineStyle {
    float startWidth = 1, endWidth = 1;  // world units at the first and the last point
    const Gradient* gradient = nullptr;  // colour along the line; null: white
    int capVertices = 0;                 // extra vertices rounding each end; 0: flat ends
    int cornerVertices = 0;              // extra vertices rounding the outside of each corner; 0: none, a notch shows
    bool loop = false;                   // join the last point back to the first (no ends then)
    Vector3 facing{0, 0, 1};             // the strip lies across this direction: the view's, or the object's forward
};

// Turns a polyline into triangles, the same for every backend. Width and colour follow the
// distance along the line: at a point that is a fraction t of the whole length from the first
// point, the width is lerp(startWidth, endWidth, t) and the colour gradient(t). Each segment is
// a quad; corners are filled on their outside with a fan of cornerVertices + 1 triangles and
// ends with a half disc of capVertices + 1 triangles. Repeated points and segments running
// along `facing` draw nothing. Appends to `vertices` and `indices` (indices into `vertices`
// counted from its size on entry).
// Needs no heap once the calling thread has expanded a line as long before.
void ExpandLine(std::span<const Vector3> points, const LineStyle& style, std::vector<StripVertex>& vertices,
                std::vector<uint32_t>& indices);

// Colours an expanded strip anew from `gradient` (null: white), its shape unchanged: what a
// travelling window along the line costs.
void RecolorLine(const Gradient* gradient, std::span<StripVertex> vertices);

}  // namespace ts
