#pragma once
#include <string>

#include "core/Component.h"
#include "reflect/Hook.h"
#include "ui/Toggle.h"

namespace ts {

// Remembers a toggle's state in the preferences, saved at every change.
class ToggleSaver : public Component {
public:
    const TypeInfo& type() const override;
    static const TypeInfo& StaticType();

    Ref<Toggle> targetToggle;
    std::string saveKey = "ToggleState";

    void OnToggleValueChanged(bool isOn);
    void ManualSaveToggleState();
    void ClearSavedState();

protected:
    void OnFirstFrame() override;
    void OnDestroyed() override;

private:
    ListenerId listener_ = 0;
};

}  // namespace ts
