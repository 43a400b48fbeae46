#pragma once
#include <optional>

#include "render/SceneWalk.h"
#include "ui/Canvas.h"
#include "ui/Graphic.h"
#include "ui/RectMask.h"
#include "ui/ScreenRect.h"

namespace ts {

namespace detail {
template <class Masks, class Enter, class F>
void WalkGraphics(Transform& t, Masks masks, Enter& enter, F& f) {
    GameObject& go = t.gameObject();
    if (!go.activeInHierarchy()) return;
    if (auto* mask = go.GetComponent<RectMask>(); mask && mask->enabled)
        if (auto* rt = dynamic_cast<RectTransform*>(&t)) masks = enter(*rt, masks);
    for (const auto& c : go.components())
        if (auto* g = dynamic_cast<Graphic*>(c.get()); g && g->enabled && g->rectTransform()) f(*g, masks);
    const auto& children = t.children();
    for (size_t i = 0; i < children.size(); ++i) WalkGraphics(*children[i], masks, enter, f);
}
}  // namespace detail

// Every active, switched-on graphic of a root canvas in drawing order (later ones on top), with
// what the masks above it make: `none` where there is none, and `enter(mask's RectTransform&,
// what the masks above it made)` under each mask. f(Graphic&, const Masks&).
template <class Masks, class Enter, class F>
void ForEachGraphic(Canvas& canvas, Masks none, Enter&& enter, F&& f) {
    detail::WalkGraphics(canvas.transform(), none, enter, f);
}

// The same with the clip rectangle of the masks above each graphic, or null:
// f(Graphic&, const Rect* clip).
template <class F>
void ForEachGraphic(Canvas& canvas, F&& f) {
    ForEachGraphic(
        canvas, std::optional<Rect>(),
        [](const RectTransform& rt, const std::optional<Rect>& clip) -> std::optional<Rect> {
            const Rect r = ScreenBounds(rt);
            return clip ? Intersect(*clip, r) : r;
        },
        [&](Graphic& g, const std::optional<Rect>& clip) { f(g, clip ? &*clip : nullptr); });
}

}  // namespace ts
