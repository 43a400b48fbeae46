#pragma once
#include "core/Component.h"
#include "reflect/Enum.h"
#include "render/DrawSource.h"

namespace ts {

// How a canvas scales its reference resolution to the screen. Expand keeps the whole reference
// area on every screen shape, adding room on the longer side; Shrink fills the screen, cutting
// the longer side; MatchWidthOrHeight follows the width (0) or the height (1), or between.
TS_ENUM(ScreenMatchMode, MatchWidthOrHeight, Expand, Shrink)

// A screen-space UI root drawn over the stage. Its rectangle covers the screen in canvas units
// (screen pixels / scaleFactor), and its transform puts canvas space on the screen, so the
// world position of anything below it is its screen position in pixels. A canvas keeps to a
// scene root; one below another canvas is part of that canvas.
class Canvas : public Component, public DrawSource {
public:
    const TypeInfo& type() const override;
    static const TypeInfo& StaticType();

    Vector2 referenceResolution{1920, 1080};  // canvas units the layout is made for
    ScreenMatchMode screenMatchMode = ScreenMatchMode::Expand;
    float matchWidthOrHeight = 0;  // MatchWidthOrHeight only
    int sortingOrder = 0;          // canvases with a higher order draw, and are pressed, on top
    // At most this many canvas units in one dp, whatever the match mode makes of the screen, so
    // that a control 48 * unitsPerDp units wide is a finger wide everywhere; 0: no such floor.
    float unitsPerDp = 0;

    float scaleFactor() const;  // screen pixels per canvas unit
    bool isRootCanvas() const;
    // Lays the canvas over the screen as it is now; does nothing when nothing changed.
    void Fit();

    void Submit(DrawContext& ctx) override;

protected:
    void OnActivate() override { Fit(); }

private:
    float matchedScale() const;  // the match mode's scale alone

    bool reportedNoRect_ = false;
};

}  // namespace ts
