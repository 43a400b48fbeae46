#pragma once
#include <string>

#include "core/Component.h"
#include "reflect/Hook.h"
#include "ui/Toggle.h"

namespace ts {

// The settings' switch of the device's vibration: kept in the preferences like the other
// settings, and hidden where the system cannot vibrate.
class VibrationSwitch : public Component {
public:
    const TypeInfo& type() const override;
    static const TypeInfo& StaticType();

    Ref<Toggle> targetToggle;
    std::string saveKey = "Vibration";

    void OnToggleValueChanged(bool isOn);

protected:
    void OnFirstFrame() override;
    void OnDestroyed() override;

private:
    ListenerId listener_ = 0;
};

}  // namespace ts
