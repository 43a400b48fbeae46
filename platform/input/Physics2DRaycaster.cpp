/*
 * Finds the front-most 2D collider under a screen point by unprojecting the point at each
 * collider's own depth.
 */
#include "input/Physics2DRaycaster.h"

#include "reflect/TypeBuilder.h"
#include "render/Camera.h"
#include "render/Renderer.h"

namespace ts {

const TypeInfo& Physics2DRaycaster::StaticType() {
    static const TypeInfo t = TypeBuilder<Physics2DRaycaster>("Physics2DRaycaster").Build();
    return t;
}
const TypeInfo& Physics2DRaycaster::type() const { return StaticType(); }
TS_REGISTER_TYPE(Physics2DRaycaster)

std::optional<PointerHit> Physics2DRaycaster::Raycast(Vector2 screen) const {
    const Camera* camera = GetComponent<Camera>();
    if (!camera || !camera->isActiveAndEnabled()) return std::nullopt;
    CameraView view = camera->view();
    std::optional<PointerHit> best;
    for (const Collider2D* collider : colliders_.Of(stage())) {
        // The depth of the object's position stands for the whole collider, and the same depth
        // turns the screen point back into a world point, which also works under perspective.
        float depth = view.WorldToScreen(collider->transform().position()).z;
        if (depth < camera->nearClipPlane || depth > camera->farClipPlane) continue;
        if (!collider->OverlapPoint(view.ScreenToWorld({screen.x, screen.y, depth}))) continue;
        const Renderer* r = collider->GetComponent<Renderer>();
        // Ranks compare as layer, order, then negated depth, since higher means in front: depth 5
        // gives -5, which beats the -10 of a collider at depth 10.
        PointerHit hit{Ref<GameObject>(&collider->gameObject()), 0,
                       float(camera->SortingLayerIndex(r ? std::string_view(r->sortingLayerName) : "Default")),
                       float(r ? r->sortingOrder : 0), -depth};
        if (!best || !best->InFrontOf(hit)) best = hit;  // ties: the later in the hierarchy
    }
    return best;
}

}  // namespace ts
