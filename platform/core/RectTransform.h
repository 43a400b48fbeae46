#pragma once
#include "core/Transform.h"
#include "math/Rect.h"

namespace ts {

// A transform laid out in its parent's rectangle: anchors (fractions of the parent rectangle),
// a pivot (fraction of its own), the pivot's offset from the anchor point, and the size beyond
// the anchors' span. Units are those of the parent (canvas pixels on a UI canvas).
class RectTransform : public Transform {
public:
    const TypeInfo& type() const override;
    static const TypeInfo& StaticType();

    Vector2 anchorMin() const { return anchorMin_; }
    Vector2 anchorMax() const { return anchorMax_; }
    Vector2 pivot() const { return pivot_; }
    Vector2 anchoredPosition() const { return anchoredPosition_; }
    Vector2 sizeDelta() const { return sizeDelta_; }
    void setAnchorMin(Vector2 v) { anchorMin_ = v; Relayout(); }
    void setAnchorMax(Vector2 v) { anchorMax_ = v; Relayout(); }
    void setPivot(Vector2 v) { pivot_ = v; Relayout(); }
    void setAnchoredPosition(Vector2 v) { anchoredPosition_ = v; Relayout(); }
    void setSizeDelta(Vector2 v) { sizeDelta_ = v; Relayout(); }

    // In its own space: the pivot at the origin.
    Rect rect() const;
    void setLocalPosition(Vector3 p) override;

    // Rectangle of the parent in the parent's space (an empty rectangle at its origin when the
    // parent is no rectangle).
    Rect parentRect() const;

protected:
    void OnParentChanged() override { Relayout(); }

private:
    friend class Stage;
    Vector2 AnchorReference() const;
    void Relayout();  // derives the local position, then lays out the child rectangles

    Vector2 anchorMin_{0.5f, 0.5f}, anchorMax_{0.5f, 0.5f}, pivot_{0.5f, 0.5f};
    Vector2 anchoredPosition_, sizeDelta_{100, 100};
};

}  // namespace ts
