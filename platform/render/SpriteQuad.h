#pragma once
#include <array>

#include "math/Color.h"
#include "math/Vector.h"

namespace ts {

class DrawContext;
class Material;

// A picture's quad in world space: corners bottom-left, bottom-right, top-right, top-left of
// the picture as it is to be seen, with their texture coordinates.
struct SpriteQuad {
    std::array<Vector3, 4> corners;
    std::array<Vector2, 4> uvs;
    Color color;
};

// Adds the quad's vertices and triangles to the item being built. With the directional alpha
// fade, the quad is cut into columns along its x axis whose vertices carry the fade:
// "_DirectionalAlphaFadeFade" f shows the whole picture at 0 or less and none of it at 1 or
// more; in between, the visible part ends at (1 - f) of the way across, softened over a
// quarter of the width. "_DirectionalAlphaFadeInvert" 1 starts the visible part at the
// picture's left edge, 0 at its right edge.
void AddSpriteQuad(DrawContext& ctx, const SpriteQuad& quad, const Material& material);

inline constexpr float kFadeSoftness = 0.25f;  // fraction of the picture's width

}  // namespace ts
