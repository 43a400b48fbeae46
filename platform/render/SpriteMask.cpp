/*
 * Describes the mask component for reflection and, on Submit, adds its sprite's rectangle in
 * screen coordinates to the draw list, where ApplySpriteMasks reads it.
 */
#include "render/SpriteMask.h"

#include "content/AssetField.h"
#include "reflect/TypeBuilder.h"

namespace ts {

const TypeInfo& SpriteMask::StaticType() {
    static const TypeInfo t = TypeBuilder<SpriteMask>("SpriteMask").Field("sprite", &SpriteMask::sprite).Build();
    return t;
}
const TypeInfo& SpriteMask::type() const { return StaticType(); }
TS_REGISTER_TYPE(SpriteMask)

void SpriteMask::Submit(DrawContext& ctx) {
    if (!sprite || !ctx.camera()) return;
    Rect r = sprite->localRect();
    // The corners go round the rectangle in order, because the masking code takes each
    // neighbouring pair as an edge.
    const Vector2 local[4] = {r.min(), {r.x + r.width, r.y}, r.max(), {r.x, r.y + r.height}};
    MaskQuad quad;
    for (size_t i = 0; i < 4; ++i) {
        Vector3 s = ctx.view().WorldToScreen(transform().TransformPoint(local[i]));
        quad.corners[i] = {s.x, s.y};
    }
    ctx.list().masks.push_back(quad);
}

}  // namespace ts
