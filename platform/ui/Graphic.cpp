/*
 * Supplies the colour, hit area and draw item that concrete graphics build on. Contains takes a
 * screen point into the rectangle's own space before testing it against hitRect, so rotation and
 * scale need no handling of their own.
 */
#include "ui/Graphic.h"

#include <algorithm>
#include <cmath>

#include "reflect/TypeBuilder.h"

namespace ts {

const TypeInfo& Graphic::StaticType() {
    static const TypeInfo t = TypeBuilder<Graphic>("Graphic")
                                  .Field("color", &Graphic::color)
                                  .Field("raycastTarget", &Graphic::raycastTarget)
                                  .Field("hitMargin", &Graphic::hitMargin)
                                  .Build();
    return t;
}
const TypeInfo& Graphic::type() const { return StaticType(); }

Color Graphic::drawColor() const {
    // The product leaves `color` as it was set: alpha 0.5 under a tint of alpha 0.5 draws at 0.25.
    return {color.r * tint_.r, color.g * tint_.g, color.b * tint_.b, color.a * tint_.a};
}

bool Graphic::Contains(Vector2 screen) const {
    const RectTransform* rt = rectTransform();
    if (!rt) return false;
    Vector3 local = rt->InverseTransformPoint(screen);
    return hitRect().Contains({local.x, local.y});
}

Rect Graphic::hitRect() const {
    const RectTransform* rt = rectTransform();
    if (!rt) return {};
    const Rect r = rt->rect();
    const float mx = std::isfinite(hitMargin.x) ? hitMargin.x : 0, my = std::isfinite(hitMargin.y) ? hitMargin.y : 0;
    // A negative margin shrinks the area; width 10 with margin -8 would come to -6 and is held at
    // 0.
    return {r.x - mx, r.y - my, std::max(r.width + 2 * mx, 0.f), std::max(r.height + 2 * my, 0.f)};
}

DrawItem& Graphic::BeginItem(DrawContext& ctx, DrawKind kind, int canvasOrder, const Rect* clip) const {
    DrawItem& item = ctx.BeginOverlay(kind, *this, canvasOrder);
    if (clip) {
        item.clipped = true;
        // Copied into the item, so the caller's rectangle need not outlast this call.
        item.clip = *clip;
    }
    return item;
}

}  // namespace ts
