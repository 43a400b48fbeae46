#pragma once
#include <optional>
#include <tuple>

#include "core/Component.h"
#include "core/SceneOrder.h"
#include "math/Vector.h"

namespace ts {

// What a hit-tester found at a screen point, and where it stands among everything found: a
// higher rank is in front. UI hits rank above scene hits.
struct PointerHit {
    Ref<GameObject> object;
    int group = 0;  // 1: UI, 0: scene objects
    float a = 0, b = 0, c = 0;

    bool InFrontOf(const PointerHit& o) const { return std::tie(group, a, b, c) > std::tie(o.group, o.a, o.b, o.c); }
};

// A component that finds what a screen point touches. Switched off, it finds nothing, so no
// press reaches what it covers.
class PointerHitTester : public Component {
public:
    virtual std::optional<PointerHit> Raycast(Vector2 screen) const = 0;

private:
    Instances<PointerHitTester> listed_{this};
};

}  // namespace ts
