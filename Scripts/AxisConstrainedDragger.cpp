#include "AxisConstrainedDragger.h"

#include <algorithm>
#include <cmath>

#include "core/Stage.h"
#include "core/Time.h"
#include "input/Input.h"
#include "reflect/TypeBuilder.h"
#include "render/Camera.h"

namespace ts {

const TypeInfo& AxisConstrainedDragger::StaticType() {
    static const TypeInfo t = TypeBuilder<AxisConstrainedDragger>("AxisConstrainedDragger")
                                  .Field("moveAxis", &AxisConstrainedDragger::moveAxis)
                                  .Field("resetOnRelease", &AxisConstrainedDragger::resetOnRelease)
                                  .Field("smoothReset", &AxisConstrainedDragger::smoothReset)
                                  .Field("resetSpeed", &AxisConstrainedDragger::resetSpeed)
                                  .Field("dragSpeed", &AxisConstrainedDragger::dragSpeed)
                                  .Field("reverseDirection", &AxisConstrainedDragger::reverseDirection)
                                  .Field("useLocalRange", &AxisConstrainedDragger::useLocalRange)
                                  .Field("min", &AxisConstrainedDragger::min)
                                  .Field("max", &AxisConstrainedDragger::max)
                                  .Field("onMinEvent", &AxisConstrainedDragger::onMinEvent)
                                  .Field("onMaxEvent", &AxisConstrainedDragger::onMaxEvent)
                                  .Field("onReleaseEvent", &AxisConstrainedDragger::onReleaseEvent)
                                  .Field("onResetCompleteEvent", &AxisConstrainedDragger::onResetCompleteEvent)
                                  .Field("onPressEvent", &AxisConstrainedDragger::onPressEvent)
                                  .Build();
    return t;
}
const TypeInfo& AxisConstrainedDragger::type() const { return StaticType(); }
TS_REGISTER_TYPE(AxisConstrainedDragger)

void AxisConstrainedDragger::OnFirstFrame() {
    mainCam = Camera::main();
    UpdateBoundaryStates();  // an object that starts on a limit fires nothing until it comes back
}

void AxisConstrainedDragger::OnDeactivate() {
    // A return under way goes on, and ends with the reset-complete hook rather than a re-arm.
    haveDrag = false;
    isPointerDown = false;
}

Vector3 AxisConstrainedDragger::GetMoveAxisWorldDir() const {
    switch (moveAxis) {
        case Axis::Z:
            return transform().forward();
        case Axis::Y:
            return transform().up();
        default:
            return transform().right();
    }
}

Vector3 AxisConstrainedDragger::ProjectToAxis(Vector3 inputPos) const {
    Vector3 d = GetMoveAxisWorldDir();
    return initialPosition + d * Vector3::Dot(d, inputPos - initialPosition);
}

Vector3 AxisConstrainedDragger::PointerOnLine(Vector2 screen) const {
    float depth = mainCam->WorldToScreenPoint(transform().position()).z;
    return ProjectToAxis(mainCam->ScreenToWorldPoint({screen.x, screen.y, depth}));
}

float AxisConstrainedDragger::GetPositionOnMoveAxis(Vector3 worldPos) const {
    Vector3 d = GetMoveAxisWorldDir();
    const Transform* parent = transform().parent();
    if (useLocalRange && parent)
        return Vector3::Dot(parent->InverseTransformPoint(worldPos), parent->InverseTransformDirection(d));
    return Vector3::Dot(worldPos, d);
}

Vector3 AxisConstrainedDragger::SetPositionOnMoveAxis(Vector3 worldPos, float clampedValue) const {
    Vector3 d = GetMoveAxisWorldDir();
    const Transform* parent = transform().parent();
    if (useLocalRange && parent) {
        Vector3 p = parent->InverseTransformPoint(worldPos);
        Vector3 dl = parent->InverseTransformDirection(d);
        return parent->TransformPoint(p + dl * (clampedValue - Vector3::Dot(p, dl)));
    }
    return worldPos + d * (clampedValue - Vector3::Dot(worldPos, d));
}

Vector3 AxisConstrainedDragger::ApplyRangeLimitation(Vector3 pos) const {
    float v = GetPositionOnMoveAxis(pos);
    if (v < min)
        v = min;
    else if (v > max)
        v = max;
    return SetPositionOnMoveAxis(pos, v);
}

void AxisConstrainedDragger::UpdateBoundaryStates() {
    float v = GetPositionOnMoveAxis(transform().position());
    wasAtMin = std::abs(v - min) <= EPSILON;
    wasAtMax = std::abs(v - max) <= EPSILON;
}

void AxisConstrainedDragger::OnPointerDown(const PointerEvent& e) {
    if (!mainCam) mainCam = Camera::main();  // handed a pointer before its first frame
    if (!mainCam || !canDrag) return;
    initialPosition = transform().position();
    haveDrag = true;
    isPointerDown = true;
    onPressEvent.Fire();
    // Read after the hook, which may move the object.
    originalMousePosProj = PointerOnLine(e.position);
    originalObjectPos = transform().position();
    isDragging = true;
    UpdateBoundaryStates();
}

void AxisConstrainedDragger::OnDrag(const PointerEvent& e) {
    if (!isDragging || !mainCam) return;
    Vector3 delta = (PointerOnLine(e.position) - originalMousePosProj) * dragSpeed;
    if (reverseDirection) delta = -delta;
    Vector3 limited = ApplyRangeLimitation(originalObjectPos + delta);
    transform().setPosition(ProjectToAxis(limited));
    CheckBoundaryEvents();
}

void AxisConstrainedDragger::CheckBoundaryEvents() {
    float v = GetPositionOnMoveAxis(transform().position());
    float lo = min, hi = max;
    bool atMin = std::abs(v - lo) <= EPSILON;
    bool atMax = std::abs(v - hi) <= EPSILON;
    // An arrival ends the drag; the flags and the return are read after the hook, which may change them.
    if (atMin && !wasAtMin) {
        onMinEvent.Fire();
        isDragging = false;
        if (resetOnRelease && canDrag) DoReset();
    }
    if (atMax && !wasAtMax) {
        onMaxEvent.Fire();
        isDragging = false;
        if (resetOnRelease && canDrag) DoReset();
    }
    // Stored last, over whatever a return or re-arm above primed.
    wasAtMin = atMin;
    wasAtMax = atMax;
}

void AxisConstrainedDragger::OnPointerUp(const PointerEvent&) {
    isDragging = false;
    isPointerDown = false;
    onReleaseEvent.Fire();
    if (resetOnRelease && canDrag) DoReset();
}

void AxisConstrainedDragger::DoReset() {
    if (resetRoutine) {
        StopRoutine(resetRoutine);
        resetRoutine = {};
    }
    if (smoothReset) {
        RoutineId id = StartRoutine(SmoothReset());
        // Its first step runs inside StartRoutine and may already have ended the return (and a
        // hook there may have started another): keep only a return that is still under way.
        if (IsRoutineRunning(id)) resetRoutine = id;
        return;
    }
    transform().setPosition(initialPosition);
    ReturnEnded();
}

Routine AxisConstrainedDragger::SmoothReset() {
    // initialPosition is read at every step: a press during the return changes its target.
    while (Vector3::Distance(transform().position(), initialPosition) > 0.01f) {
        Vector3 pos = transform().position();
        float t = std::clamp(resetSpeed * Time::deltaTime(), 0.f, 1.f);
        transform().setPosition(pos + (initialPosition - pos) * t);
        co_await NextFrame();
    }
    transform().setPosition(initialPosition);
    resetRoutine = {};
    ReturnEnded();
}

void AxisConstrainedDragger::ReturnEnded() {
    if (isPointerDown)
        ReArmDrag();
    else
        onResetCompleteEvent.Fire();
}

void AxisConstrainedDragger::ReArmDrag() {
    if (!isPointerDown || !canDrag || !mainCam) return;
    isDragging = true;
    originalObjectPos = transform().position();
    Vector3 pointer = Input::mousePosition();  // polled: no pointer event comes with a return's end
    originalMousePosProj = PointerOnLine({pointer.x, pointer.y});
    UpdateBoundaryStates();  // initialPosition stays: the drag line and return target are the press's
}

}  // namespace ts
