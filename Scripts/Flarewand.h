#pragma once
#include "core/Component.h"

namespace ts {

// The two-part wand device.
class Flarewand : public Component {
public:
    const TypeInfo& type() const override;
    static const TypeInfo& StaticType();

    inline static Ref<Flarewand> instance;
    Ref<GameObject> Ani;

protected:
    void OnCreate() override { instance = this; }
};

}  // namespace ts
