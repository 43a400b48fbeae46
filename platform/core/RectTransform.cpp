/*
 * Keeps a rectangle's anchored position and local position in step. Relayout derives the local
 * position from the anchors and goes down through child rectangles, while setLocalPosition works
 * back to the anchored position.
 */
#include "core/RectTransform.h"

#include "reflect/TypeBuilder.h"

namespace ts {

const TypeInfo& RectTransform::StaticType() {
    static const TypeInfo t = TypeBuilder<RectTransform>("RectTransform", &Transform::StaticType()).NotAddable().Build();
    return t;
}
const TypeInfo& RectTransform::type() const { return StaticType(); }

Rect RectTransform::parentRect() const {
    if (auto* p = dynamic_cast<const RectTransform*>(parent())) return p->rect();
    return {};
}

Rect RectTransform::rect() const {
    Rect pr = parentRect();
    // With a parent 800 wide, anchors 0 and 1 and a sizeDelta of -20, the width is 780; equal
    // anchors leave sizeDelta alone.
    Vector2 size = Vector2::Scale(pr.size(), anchorMax_ - anchorMin_) + sizeDelta_;
    return {-pivot_.x * size.x, -pivot_.y * size.y, size.x, size.y};
}

Vector2 RectTransform::AnchorReference() const {
    Rect pr = parentRect();
    Vector2 lo = pr.min() + Vector2::Scale(pr.size(), anchorMin_);
    Vector2 hi = pr.min() + Vector2::Scale(pr.size(), anchorMax_);
    return lo + Vector2::Scale(hi - lo, pivot_);
}

// Children need no layout here, because rect() does not depend on the position.
void RectTransform::setLocalPosition(Vector3 p) {
    anchoredPosition_ = Vector2{p.x, p.y} - AnchorReference();
    localPosition_ = p;
}

void RectTransform::Relayout() {
    Vector2 ref = AnchorReference();
    localPosition_ = {ref.x + anchoredPosition_.x, ref.y + anchoredPosition_.y, localPosition_.z};
    for (Transform* c : children())
        if (auto* r = dynamic_cast<RectTransform*>(c)) r->Relayout();
}

}  // namespace ts
