#include "ui/GraphicRaycaster.h"

#include "reflect/TypeBuilder.h"
#include "ui/CanvasWalk.h"

namespace ts {

const TypeInfo& GraphicRaycaster::StaticType() {
    static const TypeInfo t = TypeBuilder<GraphicRaycaster>("GraphicRaycaster").Build();
    return t;
}
const TypeInfo& GraphicRaycaster::type() const { return StaticType(); }
TS_REGISTER_TYPE(GraphicRaycaster)

std::optional<PointerHit> GraphicRaycaster::Raycast(Vector2 screen) const {
    Canvas* canvas = GetComponent<Canvas>();
    if (!canvas || !canvas->isActiveAndEnabled() || !canvas->isRootCanvas()) return std::nullopt;
    canvas->Fit();
    const Graphic* top = nullptr;
    ForEachGraphic(*canvas, [&](const Graphic& g, const Rect* clip) {
        if (g.raycastTarget && (!clip || clip->Contains(screen)) && g.Contains(screen)) top = &g;  // later is in front
    });
    if (!top) return std::nullopt;
    return PointerHit{Ref<GameObject>(&top->gameObject()), 1, float(canvas->sortingOrder), 0, 0};
}

}  // namespace ts
