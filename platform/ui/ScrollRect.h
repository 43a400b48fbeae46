#pragma once
#include "core/RectTransform.h"
#include "input/PointerEvent.h"

namespace ts {

// Drags its content rectangle inside the viewport along the enabled axes, held so that the
// content covers the viewport (content smaller than the viewport keeps to its top and left
// edges). Put a RectMask on the viewport to hide what lies outside it.
class ScrollRect : public Component, public PointerDragHandler {
public:
    const TypeInfo& type() const override;
    static const TypeInfo& StaticType();

    Ref<RectTransform> content;
    Ref<RectTransform> viewport;  // empty: the scroll view's own rectangle
    bool horizontal = false, vertical = true;

    void OnDrag(const PointerEvent& e) override;
};

}  // namespace ts
