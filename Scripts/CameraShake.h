#pragma once
#include "core/Component.h"
#include "math/Vector.h"
#include "runtime/Routine.h"

namespace ts {

// Jolts the camera on impacts and carries it to stored poses. Overlapping shakes and moves
// share one rest pose: each frame the camera stands at the rest pose plus the current jolt,
// a move carries the rest pose, and a position written by anyone else becomes the new rest.
class CameraShake : public Component {
public:
    const TypeInfo& type() const override;
    static const TypeInfo& StaticType();

    inline static Ref<CameraShake> instance;

    float shakeAmount = 0.1f;    // world units: radius of a jolt
    float shakeDuration = 0.5f;  // seconds
    bool isShaking = false;
    Vector3 originalPosition;    // the rest position
    int medalstage = 0;
    // Restore pose ("恢复") and fusion pose ("融合"); times in seconds, angles in degrees.
    Vector3 OriPos;
    float Orisize = 5;
    float Oritime = 0;
    Vector3 Oriro;
    Vector3 Card1Pos;
    float Card1size = 5;
    float Card1time = 0;
    Vector3 Card1ro;

    void Toshake(float Amount, float Duration);
    void OriMove();
    void Card1Move();
    Routine MoveZoomAndRotateCamera(Vector3 targetPosition, float targetSize, Vector3 targetEulerAngles, float duration);
    Routine Shake();

protected:
    void OnCreate() override;
    void OnFirstFrame() override;
    void OnDeactivate() override;

private:
    Vector3 Rest();                 // the rest position, adopting any position written from outside
    void Place(Vector3 position);  // writes the camera's position and remembers it
    int runningShakes_ = 0;
    Vector3 jolt_;
    Vector3 written_;
    bool hasWritten_ = false;
};

}  // namespace ts
