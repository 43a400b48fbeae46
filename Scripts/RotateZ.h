#pragma once
#include "core/Component.h"

namespace ts {

// Spins its object about its own Z axis with game time; still at design time.
class RotateZ : public Component {
public:
    const TypeInfo& type() const override;
    static const TypeInfo& StaticType();

    float rotateSpeed = 90;  // degrees per second ("旋转速度（度/秒）")

protected:
    void OnFrame() override;
};

}  // namespace ts
