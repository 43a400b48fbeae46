#pragma once
#include <optional>

#include "render/SceneWalk.h"
#include "ui/Canvas.h"
#include "ui/Graphic.h"
#include "ui/RectMask.h"
#include "ui/ScreenRect.h"

namespace ts {

namespace detail {
template <class F>
void WalkGraphics(Transform& t, std::optional<Rect> clip, F& f) {
    GameObject& go = t.gameObject();
    if (!go.activeInHierarchy()) return;
    if (auto* mask = go.GetComponent<RectMask>(); mask && mask->enabled) {
        if (auto* rt = dynamic_cast<RectTransform*>(&t)) {
            Rect r = ScreenBounds(*rt);
            clip = clip ? Intersect(*clip, r) : r;
        }
    }
    for (const auto& c : go.components())
        if (auto* g = dynamic_cast<Graphic*>(c.get()); g && g->enabled && g->rectTransform())
            f(*g, clip ? &*clip : nullptr);
    const auto& children = t.children();
    for (size_t i = 0; i < children.size(); ++i) WalkGraphics(*children[i], clip, f);
}
}  // namespace detail

// Every active, switched-on graphic of a root canvas in drawing order (later ones on top),
// with the clip rectangle of the masks above it, or null: f(Graphic&, const Rect* clip).
template <class F>
void ForEachGraphic(Canvas& canvas, F&& f) {
    detail::WalkGraphics(canvas.transform(), std::nullopt, f);
}

}  // namespace ts
