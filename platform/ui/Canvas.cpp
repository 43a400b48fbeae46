/*
 * Fits a root canvas to the screen, then passes the graphics below it to the draw context. Submit
 * runs Fit first, because the masks' clip rectangles are worked out from the transforms that Fit
 * writes. A canvas nested under another does neither: the root's walk reaches its graphics and
 * draws them at the root's sorting order.
 */
#include "ui/Canvas.h"

#include <algorithm>
#include <cmath>

#include "core/RectTransform.h"
#include "reflect/TypeBuilder.h"
#include "render/Screen.h"
#include "runtime/Log.h"
#include "ui/CanvasWalk.h"

namespace ts {

const TypeInfo& Canvas::StaticType() {
    static const TypeInfo t = TypeBuilder<Canvas>("Canvas")
                                  .Field("referenceResolution", &Canvas::referenceResolution)
                                  .Field("screenMatchMode", &Canvas::screenMatchMode)
                                  .Field("matchWidthOrHeight", &Canvas::matchWidthOrHeight)
                                  .Field("sortingOrder", &Canvas::sortingOrder)
                                  .Field("unitsPerDp", &Canvas::unitsPerDp)
                                  .Build();
    return t;
}
const TypeInfo& Canvas::type() const { return StaticType(); }
TS_REGISTER_TYPE(Canvas)

float Canvas::scaleFactor() const {
    const float matched = matchedScale();
    if (!(unitsPerDp > 0) || !std::isfinite(unitsPerDp)) return matched;
    // At 3 pixels to a dp and unitsPerDp 2 the scale is at least 1.5; a larger matched scale
    // stands.
    return std::max(matched, Screen::DpOf(stage()) / unitsPerDp);
}

float Canvas::matchedScale() const {
    Vector2 screen = Screen::SizeOf(stage());
    // Keeps a zero size from dividing by zero here, or from giving a scale of 0 that Fit would
    // then divide by.
    if (referenceResolution.x <= 0 || referenceResolution.y <= 0 || screen.x <= 0 || screen.y <= 0) return 1;
    float sx = screen.x / referenceResolution.x, sy = screen.y / referenceResolution.y;
    switch (screenMatchMode) {
        case ScreenMatchMode::Expand:
            return std::min(sx, sy);
        case ScreenMatchMode::Shrink:
            return std::max(sx, sy);
        case ScreenMatchMode::MatchWidthOrHeight:
            break;
    }
    float m = std::clamp(matchWidthOrHeight, 0.f, 1.f);
    // Mixes the ratios as powers, so halving and doubling cancel out: sx 0.5 and sy 2 at m 0.5
    // give 1, where a plain average would give 1.25.
    return std::exp2(std::log2(sx) * (1 - m) + std::log2(sy) * m);
}

bool Canvas::isRootCanvas() const {
    const Transform* p = transform().parent();
    return !p || !p->gameObject().GetComponentInParent<Canvas>();
}

void Canvas::Fit() {
    if (!isRootCanvas()) return;
    auto* rt = dynamic_cast<RectTransform*>(&transform());
    if (!rt) {
        if (!reportedNoRect_) Log::Error("a Canvas needs a UI rectangle (\"rect\") on its object", this);
        reportedNoRect_ = true;
        return;
    }
    Vector2 screen = Screen::SizeOf(stage());
    float s = scaleFactor();
    // With the default fields, a 1280 x 720 screen gives s = 2/3, size 1920 x 1080 and centre
    // (640, 360). As the pivot is in the middle, the lower-left corner lands on pixel (0, 0).
    Vector2 size = screen / s, centre = screen / 2;
    if (rt->pivot() != Vector2{0.5f, 0.5f}) rt->setPivot({0.5f, 0.5f});
    if (rt->sizeDelta() != size) rt->setSizeDelta(size);
    if (rt->anchoredPosition() != centre) rt->setAnchoredPosition(centre);
    if (rt->localScale() != Vector3{s, s, 1}) rt->setLocalScale({s, s, 1});
    if (rt->localRotation() != Quaternion::identity()) rt->setLocalRotation(Quaternion::identity());
}

void Canvas::Submit(DrawContext& ctx) {
    if (!isRootCanvas()) return;
    Fit();
    ForEachGraphic(*this, [&](const Graphic& g, const Rect* clip) { g.Draw(ctx, sortingOrder, clip); });
}

}  // namespace ts
