/*
 * Turns a sprite and its object's transform into one item of the draw list. WorldCorners supplies
 * the points for both bounds and Submit, so the box matches what is drawn. Submit begins the item,
 * fills it through AddSpriteQuad and then ends it, in that order.
 */
#include "render/SpriteRenderer.h"

#include "content/AssetField.h"
#include "reflect/TypeBuilder.h"
#include "render/SpriteQuad.h"

namespace ts {

const TypeInfo& SpriteRenderer::StaticType() {
    static const TypeInfo t = TypeBuilder<SpriteRenderer>("SpriteRenderer", &Renderer::StaticType())
                                  .Field("sprite", &SpriteRenderer::sprite)
                                  .Field("color", &SpriteRenderer::color)
                                  .Field("flipX", &SpriteRenderer::flipX)
                                  .Field("flipY", &SpriteRenderer::flipY)
                                  .Field("maskInteraction", &SpriteRenderer::maskInteraction)
                                  .Build();
    return t;
}
const TypeInfo& SpriteRenderer::type() const { return StaticType(); }
TS_REGISTER_TYPE(SpriteRenderer)

std::array<Vector3, 4> SpriteRenderer::WorldCorners() const {
    // Needs a sprite; both callers check for one first.
    Rect r = sprite->localRect();
    // Flipping negates positions about the pivot: with the pivot at the left edge, a picture from
    // 0 to 2 lands at 0 to -2. Corners keep their order, and so their texture coordinates, which
    // mirrors the picture.
    float sx = flipX ? -1.f : 1.f, sy = flipY ? -1.f : 1.f;
    const Vector2 local[4] = {r.min(), {r.x + r.width, r.y}, r.max(), {r.x, r.y + r.height}};
    std::array<Vector3, 4> out;
    for (int i = 0; i < 4; ++i) out[size_t(i)] = transform().TransformPoint({local[i].x * sx, local[i].y * sy, 0});
    return out;
}

Bounds SpriteRenderer::bounds() const {
    if (!sprite) return Bounds::Around(transform().position());
    auto corners = WorldCorners();
    Bounds b = Bounds::Around(corners[0]);
    for (const Vector3& c : corners) b.Encapsulate(c);
    return b;
}

void SpriteRenderer::Submit(DrawContext& ctx) {
    if (!sprite || !ctx.camera()) return;
    SpriteQuad q;
    q.corners = WorldCorners();
    // Corners start at the bottom left, and v is 1 at the picture's bottom.
    q.uvs = {Vector2{0, 1}, Vector2{1, 1}, Vector2{1, 0}, Vector2{0, 0}};
    q.color = color;
    ctx.BeginWorld(DrawKind::sprite, *this, sortingLayerName, sortingOrder, sprite).maskInteraction = maskInteraction;
    AddSpriteQuad(ctx, q, activeMaterial());
    ctx.EndWorld();
}

}  // namespace ts
