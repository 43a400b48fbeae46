#pragma once
#include "core/RectTransform.h"
#include "render/ColorTarget.h"
#include "render/DrawSource.h"

namespace ts {

// Something a canvas draws in its object's UI rectangle: images and text labels. It needs a
// rectangle transform under a Canvas; elsewhere it draws nothing and is never hit.
class Graphic : public Component, public ColorTarget {
public:
    const TypeInfo& type() const override;
    static const TypeInfo& StaticType();

    Color color = Color::white();
    bool raycastTarget = true;  // presses on it are found by the canvas's hit-tester
    // Canvas units its hit area reaches past its rectangle on each side (x: left and right,
    // y: below and above): a thin picture with a finger-sized target.
    Vector2 hitMargin{0, 0};

    Color GetColor() const override { return color; }
    void SetColor(Color c) override { color = c; }

    // A control using this graphic shades it (pressed, switched off, a check mark shown or not),
    // on top of `color`.
    void SetTint(Color tint) { tint_ = tint; }
    Color drawColor() const;

    RectTransform* rectTransform() const { return dynamic_cast<RectTransform*>(&transform()); }
    bool Contains(Vector2 screen) const;  // inside the hit area
    Rect hitRect() const;                 // the hit area in its rectangle's own space

    // Adds its items to the frame, above world items at the canvas's sorting order.
    virtual void Draw(DrawContext& ctx, int canvasOrder, const Rect* clip) const = 0;

protected:
    DrawItem& BeginItem(DrawContext& ctx, DrawKind kind, int canvasOrder, const Rect* clip) const;

private:
    Color tint_ = Color::white();
};

}  // namespace ts
