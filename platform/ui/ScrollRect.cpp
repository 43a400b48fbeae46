#include "ui/ScrollRect.h"

#include <algorithm>

#include "core/RectTransform.h"
#include "reflect/TypeBuilder.h"
#include "ui/ScreenRect.h"

namespace ts {
namespace {

// A rectangle's bounds in the space of `space`.
Rect BoundsIn(const Transform& space, const RectTransform& rt) {
    auto corners = ScreenCorners(rt);  // world (canvas space is the screen)
    Vector3 first = space.InverseTransformPoint(corners[0]);
    float x0 = first.x, x1 = first.x, y0 = first.y, y1 = first.y;
    for (const Vector2& c : corners) {
        Vector3 p = space.InverseTransformPoint(c);
        x0 = std::min(x0, p.x), x1 = std::max(x1, p.x), y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

// How far to move content [lo, hi] so that it covers view [vlo, vhi]; a smaller content keeps
// to the view's `keepHigh` end (the top) or its low end (the left).
float Correction(float lo, float hi, float vlo, float vhi, bool keepHigh) {
    if (hi - lo < vhi - vlo) return keepHigh ? vhi - hi : vlo - lo;
    if (lo > vlo) return vlo - lo;
    if (hi < vhi) return vhi - hi;
    return 0;
}

}  // namespace

const TypeInfo& ScrollRect::StaticType() {
    static const TypeInfo t = TypeBuilder<ScrollRect>("ScrollRect")
                                  .Field("content", &ScrollRect::content)
                                  .Field("viewport", &ScrollRect::viewport)
                                  .Field("horizontal", &ScrollRect::horizontal)
                                  .Field("vertical", &ScrollRect::vertical)
                                  .Build();
    return t;
}
const TypeInfo& ScrollRect::type() const { return StaticType(); }
TS_REGISTER_TYPE(ScrollRect)

void ScrollRect::OnDrag(const PointerEvent& e) {
    RectTransform* c = content.get();
    auto* view = viewport ? viewport.get() : dynamic_cast<RectTransform*>(&transform());
    if (!c || !view || !c->parent()) return;
    const Transform& space = *c->parent();
    Vector3 d = space.InverseTransformPoint(e.position) - space.InverseTransformPoint(e.position - e.delta);
    Vector2 pos = c->anchoredPosition() + Vector2{horizontal ? d.x : 0, vertical ? d.y : 0};
    c->setAnchoredPosition(pos);
    Rect cr = BoundsIn(space, *c), vr = BoundsIn(space, *view);
    if (horizontal) pos.x += Correction(cr.x, cr.x + cr.width, vr.x, vr.x + vr.width, false);
    if (vertical) pos.y += Correction(cr.y, cr.y + cr.height, vr.y, vr.y + vr.height, true);
    c->setAnchoredPosition(pos);
}

}  // namespace ts
