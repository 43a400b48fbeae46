#pragma once
#include "core/Component.h"
#include "input/PointerEvent.h"
#include "math/Vector.h"
#include "reflect/Enum.h"
#include "reflect/Hook.h"
#include "runtime/Routine.h"

namespace ts {

class Camera;

// Drags its object with the pointer along one of the object's own axes, between two limits.
// Arriving at a limit fires that limit's hook once and ends the drag; a release (or an arrival)
// can send the object back to where the press began, at once or gradually. Switched off, it
// receives no press, drag or release.
class AxisConstrainedDragger : public Component,
                               public PointerPressHandler,
                               public PointerDragHandler,
                               public PointerReleaseHandler {
public:
    const TypeInfo& type() const override;
    static const TypeInfo& StaticType();

    TS_NESTED_ENUM(Axis, X, Y, Z)

    Axis moveAxis = Axis::X;
    bool resetOnRelease = true;  // return to the press position on release and on reaching a limit
    bool smoothReset = true;     // return gradually instead of jumping
    float resetSpeed = 5;        // per second: each frame covers resetSpeed x frame time of the way left
    float dragSpeed = 1;         // object movement per pointer movement along the axis
    bool reverseDirection = false;
    bool useLocalRange = false;  // limits in the parent's coordinates instead of world coordinates
    float min = -5, max = 5;     // limits of the position along the axis
    Hook onMinEvent;
    Hook onMaxEvent;
    Hook onReleaseEvent;        // "鼠标松开时触发": every release, also of a refused press
    Hook onResetCompleteEvent;  // "松开后物体回到原位时触发": a return ended with the pointer up
    Hook onPressEvent;          // "鼠标按下时触发": every accepted press

    // Run-time flags other components read and write.
    bool isDragging = false;  // drag motion is followed
    bool canDrag = true;      // presses are accepted and returns performed only while true
    bool haveDrag = false;    // a press was accepted since the last deactivation

    void OnPointerDown(const PointerEvent& e) override;
    void OnDrag(const PointerEvent& e) override;
    void OnPointerUp(const PointerEvent& e) override;

protected:
    void OnFirstFrame() override;
    void OnDeactivate() override;

private:
    static constexpr float EPSILON = 0.001f;  // within this of a limit counts as at it

    Vector3 GetMoveAxisWorldDir() const;
    Vector3 ProjectToAxis(Vector3 inputPos) const;
    Vector3 PointerOnLine(Vector2 screen) const;  // through mainCam, at the object's depth
    float GetPositionOnMoveAxis(Vector3 worldPos) const;
    Vector3 SetPositionOnMoveAxis(Vector3 worldPos, float clampedValue) const;
    Vector3 ApplyRangeLimitation(Vector3 pos) const;
    void UpdateBoundaryStates();
    void CheckBoundaryEvents();
    void DoReset();
    Routine SmoothReset();
    void ReturnEnded();
    void ReArmDrag();

    Vector3 initialPosition;       // world: at the last accepted press; drag line origin, return target
    Vector3 originalMousePosProj;  // world: the pointer on the drag line when the drag (re)started
    Vector3 originalObjectPos;     // world: the object when the drag (re)started
    Ref<Camera> mainCam;
    bool wasAtMin = false, wasAtMax = false;
    bool isPointerDown = false;
    RoutineId resetRoutine;
};

}  // namespace ts
