/*
 * Keeps the rest pose apart from the visible position, so that shakes and moves can run at once.
 * The routines write positions through Place, which remembers the result; Rest compares the camera
 * with it to notice writes from outside. Shakes change the shared jolt, moves change the rest
 * position, and both put the sum on the camera. Call Rest before Place, or an outside write is
 * overwritten unnoticed.
 */
#include "CameraShake.h"

#include "core/Stage.h"
#include "core/Time.h"
#include "reflect/TypeBuilder.h"
#include "render/Camera.h"
#include "runtime/Random.h"
#include "system/Haptics.h"

namespace ts {

const TypeInfo& CameraShake::StaticType() {
    static const TypeInfo t = TypeBuilder<CameraShake>("CameraShake")
                                  .Field("shakeAmount", &CameraShake::shakeAmount)
                                  .Field("shakeDuration", &CameraShake::shakeDuration)
                                  .Field("medalstage", &CameraShake::medalstage)
                                  .Field("OriPos", &CameraShake::OriPos)
                                  .Field("Orisize", &CameraShake::Orisize)
                                  .Field("Oritime", &CameraShake::Oritime)
                                  .Field("Oriro", &CameraShake::Oriro)
                                  .Field("Card1Pos", &CameraShake::Card1Pos)
                                  .Field("Card1size", &CameraShake::Card1size)
                                  .Field("Card1time", &CameraShake::Card1time)
                                  .Field("Card1ro", &CameraShake::Card1ro)
                                  .Op("OriMove", &CameraShake::OriMove)
                                  .Op("Card1Move", &CameraShake::Card1Move)
                                  .Build();
    return t;
}
const TypeInfo& CameraShake::type() const { return StaticType(); }
TS_REGISTER_TYPE(CameraShake)

void CameraShake::OnCreate() { instance = this; }

void CameraShake::OnFirstFrame() {
    originalPosition = transform().position();
    Place(originalPosition);
}

void CameraShake::OnDeactivate() {
    // Deactivation ends the sequences; the camera keeps no jolt.
    if (runningShakes_ > 0) transform().setPosition(Rest());
    runningShakes_ = 0;
    jolt_ = {};
}

Vector3 CameraShake::Rest() {
    Vector3 now = transform().position();
    // With the rest at x = 0 and a jolt of 0.1, finding x = 0.1 keeps the rest at 0; finding x = 3
    // makes 3 the rest and drops the jolt, which that position does not contain.
    if (!hasWritten_ || !(now == written_)) {
        originalPosition = now;  // placed by someone else (a layout, Back): that is the rest now
        jolt_ = {};
    }
    return originalPosition;
}

void CameraShake::Place(Vector3 position) {
    transform().setPosition(position);
    // Read back from the transform, because Rest compares exactly and storing the value may have
    // rounded it.
    written_ = transform().position();
    hasWritten_ = true;
}

void CameraShake::Toshake(float Amount, float Duration) {
    StartRoutine(Shake());  // its first step still sees the previous amount and duration
    Haptics::Shake(stage(), Amount);
    shakeAmount = Amount;
    shakeDuration = Duration;
}

// Overlapping shakes do not add up: each replaces jolt_. shakeDuration is read again at every
// step, so a later Toshake also lengthens or shortens the shakes already running.
Routine CameraShake::Shake() {
    isShaking = true;
    ++runningShakes_;
    Rest();
    float elapsed = 0;
    while (elapsed < shakeDuration) {
        jolt_ = Random::insideUnitSphere() * shakeAmount;
        Place(Rest() + jolt_);
        co_await NextFrame();
        elapsed += Time::deltaTime();
    }
    Vector3 rest = Rest();
    // Just the last shake to end clears the jolt; an earlier one must leave it to those still
    // running.
    if (--runningShakes_ == 0) {
        isShaking = false;
        jolt_ = {};
        Place(rest);
    }
}

void CameraShake::OriMove() { StartRoutine(MoveZoomAndRotateCamera(OriPos, Orisize, Oriro, Oritime)); }
void CameraShake::Card1Move() { StartRoutine(MoveZoomAndRotateCamera(Card1Pos, Card1size, Card1ro, Card1time)); }

Routine CameraShake::MoveZoomAndRotateCamera(Vector3 targetPosition, float targetSize, Vector3 targetEulerAngles,
                                             float duration) {
    Vector3 startPosition = Rest();
    Vector3 startAngles = transform().eulerAngles();  // each in [0, 360): no shortest way round
    float elapsed = 0;
    // A duration of 0 skips the loop and lands on the target at once, which also avoids dividing
    // by zero.
    while (elapsed < duration) {
        elapsed += Time::deltaTime();
        float t = std::clamp(elapsed / duration, 0.f, 1.f);
        // Called for its side effect: after an outside write it clears the stale jolt. The
        // position it adopts is replaced by the move's own path on the next line.
        Rest();
        originalPosition = startPosition + (targetPosition - startPosition) * t;
        Place(originalPosition + jolt_);
        // Plain interpolation: from 350 to 10 degrees, t = 0.5 gives 180.
        transform().setEulerAngles(startAngles + (targetEulerAngles - startAngles) * t);
        co_await NextFrame();
    }
    Rest();
    originalPosition = targetPosition;
    Place(originalPosition + jolt_);
    // The size is not interpolated; it changes in one step when the move ends.
    if (Camera* cam = Camera::main()) cam->orthographicSize = targetSize;
    transform().setEulerAngles(targetEulerAngles);
}

}  // namespace ts
