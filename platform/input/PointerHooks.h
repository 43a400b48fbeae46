#pragma once
#include "core/Component.h"
#include "input/PointerEvent.h"
#include "reflect/Hook.h"

namespace ts {

// Binds the pointer on a scene object (found by its collider) to operations at design time:
// a touch on a figure, a release, a tap, a swipe across an area. The hooks get no argument.
class PointerHooks : public Component,
                     public PointerPressHandler,
                     public PointerReleaseHandler,
                     public PointerClickHandler,
                     public PointerDragHandler {
public:
    const TypeInfo& type() const override;
    static const TypeInfo& StaticType();

    Hook onPointerDown;
    Hook onPointerUp;     // where the pointer is, after a press on this object
    Hook onPointerClick;  // press and release on it, with no drag in between
    Hook onBeginDrag;     // once a press here, when the pointer has moved past the drag threshold: a swipe
    Hook onDrag;          // every move of that pointer after it, until it is lifted, wherever it goes

    void OnPointerDown(const PointerEvent&) override { onPointerDown.Fire(); }
    void OnPointerUp(const PointerEvent&) override { onPointerUp.Fire(); }
    void OnPointerClick(const PointerEvent&) override { onPointerClick.Fire(); }
    void OnDrag(const PointerEvent& e) override {
        if (e.dragStart) onBeginDrag.Fire();
        onDrag.Fire();
    }
};

}  // namespace ts
