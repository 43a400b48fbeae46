#pragma once
#include "input/Collider2D.h"
#include "input/PointerHitTester.h"
#include "input/SceneComponents.h"

namespace ts {

// The scene-object hit-tester, on a camera's object: a screen point, seen through that camera,
// hits the 2D colliders under it. The front-most is the one whose renderer on the same object
// sorts highest (layer, then order; no renderer counts as "Default", 0), then the one nearest
// the camera, then the one later in the hierarchy.
class Physics2DRaycaster : public PointerHitTester {
public:
    const TypeInfo& type() const override;
    static const TypeInfo& StaticType();

    std::optional<PointerHit> Raycast(Vector2 screen) const override;

private:
    mutable SceneComponents<Collider2D> colliders_;
};

}  // namespace ts
