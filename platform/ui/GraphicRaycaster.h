#pragma once
#include <cstdint>
#include <vector>

#include "input/PointerHitTester.h"
#include "math/Rect.h"

namespace ts {

class Canvas;
class Graphic;
class RectTransform;

// The UI hit-tester, on a root canvas's object: a screen point hits the front-most graphic of
// that canvas under it that is a raycast target (inside its masks). Canvases with a higher
// sorting order are in front; all of them are in front of scene objects.
class GraphicRaycaster : public PointerHitTester {
public:
    const TypeInfo& type() const override;
    static const TypeInfo& StaticType();

    std::optional<PointerHit> Raycast(Vector2 screen) const override;

private:
    // The canvas's graphics in drawing order, each with the innermost mask above it, listed
    // again only once the stage's scene has changed; where they are, what the masks clip and
    // which are raycast targets are read at every test.
    struct Listed {
        const Graphic* graphic;
        int mask;  // in masks_; -1: none
    };
    struct Mask {
        const RectTransform* rect;
        int outer;  // the mask above it, -1: none
    };
    void List(Canvas& canvas) const;

    mutable const Canvas* listedFor_ = nullptr;
    mutable uint64_t version_ = 0;
    mutable std::vector<Listed> graphics_;
    mutable std::vector<Mask> masks_;
    mutable std::vector<Rect> clips_;  // of masks_, at this test
};

}  // namespace ts
