#pragma once
#include "input/PointerHitTester.h"

namespace ts {

// The UI hit-tester, on a root canvas's object: a screen point hits the front-most graphic of
// that canvas under it that is a raycast target (inside its masks). Canvases with a higher
// sorting order are in front; all of them are in front of scene objects.
class GraphicRaycaster : public PointerHitTester {
public:
    const TypeInfo& type() const override;
    static const TypeInfo& StaticType();

    std::optional<PointerHit> Raycast(Vector2 screen) const override;
};

}  // namespace ts
