/*
 * Turns the object a little in each frame of play, scaled by the frame's duration so that the
 * speed doesn't depend on the frame rate.
 */
#include "RotateZ.h"

#include "core/Time.h"
#include "core/Transform.h"
#include "reflect/TypeBuilder.h"

namespace ts {

const TypeInfo& RotateZ::StaticType() {
    static const TypeInfo t =
        TypeBuilder<RotateZ>("RotateZ").RunsAtDesignTime().Field("rotateSpeed", &RotateZ::rotateSpeed).Build();
    return t;
}
const TypeInfo& RotateZ::type() const { return StaticType(); }
TS_REGISTER_TYPE(RotateZ)

void RotateZ::OnFrame() {
    if (!stage().playing()) return;
    Transform& t = transform();
    // At 90 degrees per second, a frame of 0.02 s adds 1.8 degrees.
    t.setLocalRotation(t.localRotation() * Quaternion::AngleAxis(rotateSpeed * Time::deltaTime(), {0, 0, 1}));
}

}  // namespace ts
