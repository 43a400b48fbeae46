/*
 * Finds the front-most raycast target under a screen point. List caches the canvas's graphics and
 * masks, and Raycast rebuilds that cache when the canvas or the scene version differs. Each test
 * then works out the mask rectangles afresh and searches the graphics from last drawn to first.
 */
#include "ui/GraphicRaycaster.h"

#include "core/Stage.h"
#include "reflect/TypeBuilder.h"
#include "ui/CanvasWalk.h"

namespace ts {

const TypeInfo& GraphicRaycaster::StaticType() {
    static const TypeInfo t = TypeBuilder<GraphicRaycaster>("GraphicRaycaster").Build();
    return t;
}
const TypeInfo& GraphicRaycaster::type() const { return StaticType(); }
TS_REGISTER_TYPE(GraphicRaycaster)

void GraphicRaycaster::List(Canvas& canvas) const {
    graphics_.clear();
    masks_.clear();
    ForEachGraphic(
        canvas, -1,
        [&](const RectTransform& rt, int outer) {
            // The index returned here is handed to everything below the mask. A mask inside mask 0
            // is stored as {rect, 0} at index 1, so `outer` is less than the mask's own index.
            masks_.push_back({&rt, outer});
            return int(masks_.size()) - 1;
        },
        [&](const Graphic& g, int mask) {
            graphics_.push_back({&g, mask});
        });
    listedFor_ = &canvas;
    version_ = stage().sceneVersion();
}

std::optional<PointerHit> GraphicRaycaster::Raycast(Vector2 screen) const {
    Canvas* canvas = GetComponent<Canvas>();
    if (!canvas || !canvas->isActiveAndEnabled() || !canvas->isRootCanvas()) return std::nullopt;
    // Fitting comes first because the screen bounds and hit tests below depend on the canvas's
    // current transform.
    canvas->Fit();
    if (listedFor_ != canvas || version_ != stage().sceneVersion()) List(*canvas);
    clips_.resize(masks_.size());
    for (size_t i = 0; i < masks_.size(); ++i) {  // an outer mask comes before those inside it
        const Rect r = ScreenBounds(*masks_[i].rect);
        clips_[i] = masks_[i].outer < 0 ? r : Intersect(clips_[size_t(masks_[i].outer)], r);
    }
    for (auto it = graphics_.rbegin(); it != graphics_.rend(); ++it) {  // the front-most first
        const Graphic& g = *it->graphic;
        if (g.raycastTarget && (it->mask < 0 || clips_[size_t(it->mask)].Contains(screen)) && g.Contains(screen))
            return PointerHit{Ref<GameObject>(&g.gameObject()), 1, float(canvas->sortingOrder), 0, 0};
    }
    return std::nullopt;
}

}  // namespace ts
