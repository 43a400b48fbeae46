#include "render/AlignedQuad.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <span>

namespace ts {
namespace {

// Pixels: a sprite turned half a turn lands a rounding error away from upright.
constexpr float kUpright = 1e-3f;

bool Near(float a, float b) { return std::abs(a - b) <= kUpright; }

}  // namespace

bool FindAlignedQuad(const DrawList& list, const DrawItem& item, AlignedQuad& quad) {
    if (item.vertexCount != 4 || item.indexCount != 6) return false;
    std::span<const DrawVertex> v = list.VerticesOf(item);
    std::span<const uint32_t> ix = list.IndicesOf(item);
    float x0 = v[0].position.x, x1 = x0, y0 = v[0].position.y, y1 = y0;
    for (const DrawVertex& p : v) {
        if (!(p.color == v[0].color)) return false;
        x0 = std::min(x0, p.position.x), x1 = std::max(x1, p.position.x);
        y0 = std::min(y0, p.position.y), y1 = std::max(y1, p.position.y);
    }
    if (!(x1 - x0 > kUpright && y1 - y0 > kUpright)) return false;
    // Corner of each vertex: bit 0 right, bit 1 top; each corner once.
    int cornerOf[4];
    const DrawVertex* at[4] = {};
    for (size_t i = 0; i < 4; ++i) {
        const Vector2 p = v[i].position;
        const bool left = Near(p.x, x0), bottom = Near(p.y, y0);
        if ((!left && !Near(p.x, x1)) || (!bottom && !Near(p.y, y1))) return false;
        const int c = (left ? 0 : 1) | (bottom ? 0 : 2);
        if (at[c]) return false;
        at[c] = &v[i];
        cornerOf[i] = c;
        if (v[i].uv.x < 0 || v[i].uv.x > 1 || v[i].uv.y < 0 || v[i].uv.y > 1) return false;
    }
    // The picture upright: u follows x alone and v follows y alone.
    if (at[0]->uv.x != at[2]->uv.x || at[1]->uv.x != at[3]->uv.x) return false;
    if (at[0]->uv.y != at[1]->uv.y || at[2]->uv.y != at[3]->uv.y) return false;
    // Two triangles covering it: each of three corners, sharing a diagonal.
    int shared = 0, first = 0, second = 0;
    for (size_t t = 0; t < 2; ++t) {
        int mask = 0;
        for (size_t k = 0; k < 3; ++k) {
            if (ix[t * 3 + k] >= 4) return false;
            mask |= 1 << cornerOf[ix[t * 3 + k]];
        }
        if (std::popcount(unsigned(mask)) != 3) return false;
        (t ? second : first) = mask;
    }
    shared = first & second;
    if (shared != 0b1001 && shared != 0b0110) return false;
    quad.rect = {x0, y0, x1 - x0, y1 - y0};
    quad.uvTopLeft = at[2]->uv;
    quad.uvBottomRight = at[1]->uv;
    quad.color = v[0].color;
    return true;
}

}  // namespace ts
