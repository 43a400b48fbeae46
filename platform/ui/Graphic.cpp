/*
 * Holds what canvas graphics share: the tinted colour, the hit test and the opening of a draw item
 * with its clip.
 */
#include "ui/Graphic.h"

#include "reflect/TypeBuilder.h"

namespace ts {

const TypeInfo& Graphic::StaticType() {
    static const TypeInfo t = TypeBuilder<Graphic>("Graphic")
                                  .Field("color", &Graphic::color)
                                  .Field("raycastTarget", &Graphic::raycastTarget)
                                  .Build();
    return t;
}
const TypeInfo& Graphic::type() const { return StaticType(); }

Color Graphic::drawColor() const {
    return {color.r * tint_.r, color.g * tint_.g, color.b * tint_.b, color.a * tint_.a};
}

bool Graphic::Contains(Vector2 screen) const {
    const RectTransform* rt = rectTransform();
    if (!rt) return false;
    // Taking the point into the rectangle's own space makes the object's position, rotation and
    // scale count in the test.
    Vector3 local = rt->InverseTransformPoint(screen);
    return rt->rect().Contains({local.x, local.y});
}

DrawItem& Graphic::BeginItem(DrawContext& ctx, DrawKind kind, int canvasOrder, const Rect* clip) const {
    DrawItem& item = ctx.BeginOverlay(kind, *this, canvasOrder);
    // A null clip means no mask above the graphic, and the item's clip fields are then left as
    // BeginOverlay set them.
    if (clip) {
        item.clipped = true;
        item.clip = *clip;
    }
    return item;
}

}  // namespace ts
