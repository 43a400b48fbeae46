#pragma once
#include "anim/Animator.h"
#include "core/Component.h"

namespace ts {

// A transformation figure cloned onto the device.
class Doll : public Component {
public:
    const TypeInfo& type() const override;
    static const TypeInfo& StaticType();

    Ref<Animator> animator;

protected:
    void OnFirstFrame() override;  // becomes the device's current doll
};

}  // namespace ts
