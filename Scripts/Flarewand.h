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
    Ref<GameObject> bgLine;  // hidden when an armour sequence ends

    // A card for the wand was inserted: the wand takes the stage from the device's controls.
    void ToReadyFlarewand();

protected:
    void OnCreate() override { instance = this; }
};

}  // namespace ts
