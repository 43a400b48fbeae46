/*
 * Adds a picture's quad to the item the caller has begun, as two triangles or, for the directional
 * fade, as up to three columns. The fade's alpha is constant or linear between its two bends, so
 * vertices placed at the bends let ordinary colour interpolation draw it.
 */
#include "render/SpriteQuad.h"

#include <algorithm>

#include "render/DrawSource.h"
#include "render/Material.h"

namespace ts {
namespace {

// Middle of the soft edge, as a distance across the picture from where the visible part starts.
float FadeEdge(float fade) { return (1 + kFadeSoftness) * (1 - fade) - kFadeSoftness / 2; }

// Falls from 1 to 0 across the softness. A fade of 0.5 puts the edge at 0.5, so distances 0.375,
// 0.5 and 0.625 give 1, 0.5 and 0.
float FadeAlpha(float distance, float edge) {
    return std::clamp((edge + kFadeSoftness / 2 - distance) / kFadeSoftness, 0.f, 1.f);
}

}  // namespace

void AddSpriteQuad(DrawContext& ctx, const SpriteQuad& q, const Material& material) {
    DrawList& list = ctx.list();
    if (material.shader().kind != ShaderKind::directionalAlphaFade) {
        uint32_t v[4];
        for (int i = 0; i < 4; ++i) v[i] = ctx.WorldVertex(q.corners[i], q.color, q.uvs[i]);
        list.Triangle(v[0], v[1], v[2]);
        list.Triangle(v[0], v[2], v[3]);
        return;
    }
    // Fade 0 gives 1.125, putting the soft range at 1 to 1.25, past the picture; fade 1 gives
    // -0.125, ending the range at 0.
    float edge = FadeEdge(material.GetFloat(kFadeAmount));
    bool fromLeft = material.GetFloat(kFadeInvert) >= 0.5f;
    auto across = [&](float d) { return fromLeft ? d : 1 - d; };  // distance <-> fraction from the left
    // Columns at both sides and where the alpha bends.
    float cuts[4] = {0, across(edge - kFadeSoftness / 2), across(edge + kFadeSoftness / 2), 1};
    std::sort(cuts, cuts + 4);
    uint32_t prevBottom = 0, prevTop = 0;
    bool first = true;
    float last = -1;
    for (float x : cuts) {
        // Skips bends outside the picture and repeated positions, which would make columns of no
        // width. Starting last at -1 lets the cut at 0 through.
        if (x < 0 || x > 1 || x <= last) continue;
        last = x;
        Color c = q.color;
        c.a *= FadeAlpha(across(x), edge);
        uint32_t bottom =
            ctx.WorldVertex(Vector3::Lerp(q.corners[0], q.corners[1], x), c, Vector2::Lerp(q.uvs[0], q.uvs[1], x));
        uint32_t top =
            ctx.WorldVertex(Vector3::Lerp(q.corners[3], q.corners[2], x), c, Vector2::Lerp(q.uvs[3], q.uvs[2], x));
        if (!first) {
            list.Triangle(prevBottom, bottom, top);
            list.Triangle(prevBottom, top, prevTop);
        }
        first = false;
        prevBottom = bottom;
        prevTop = top;
    }
}

}  // namespace ts
