/*
 * Ties a toggle to the stage's haptics and keeps the choice in the preferences. The first frame
 * decides whether the switch is shown at all, then brings toggle and haptics to the kept state
 * before listening for changes.
 */
#include "VibrationSwitch.h"

#include "KeptToggle.h"
#include "core/GameObject.h"
#include "reflect/TypeBuilder.h"
#include "system/Haptics.h"

namespace ts {

const TypeInfo& VibrationSwitch::StaticType() {
    static const TypeInfo t = TypeBuilder<VibrationSwitch>("VibrationSwitch")
                                  .Field("targetToggle", &VibrationSwitch::targetToggle)
                                  .Field("saveKey", &VibrationSwitch::saveKey)
                                  .Op("OnToggleValueChanged", &VibrationSwitch::OnToggleValueChanged)
                                  .Build();
    return t;
}
const TypeInfo& VibrationSwitch::type() const { return StaticType(); }
TS_REGISTER_TYPE(VibrationSwitch)

void VibrationSwitch::OnFirstFrame() {
    if (!targetToggle) return;
    Haptics* haptics = Haptics::Of(stage());
    // Returning here leaves the kept choice untouched and no listener added.
    if (!haptics || !haptics->Offered()) {
        targetToggle->gameObject().SetActive(false);  // a switch that does nothing would mislead
        return;
    }
    if (std::optional<bool> on = KeptToggleState(stage(), saveKey)) targetToggle->SetIsOnWithoutNotify(*on);
    // The restore above notifies nobody, so the haptics are set by hand. This also covers a first
    // run, where the toggle's own state decides.
    haptics->enabled = targetToggle->isOn();
    listener_ = ListenFor(targetToggle->onValueChanged, *this, &VibrationSwitch::OnToggleValueChanged);
}

void VibrationSwitch::OnDestroyed() {
    if (targetToggle) targetToggle->onValueChanged.RemoveListener(listener_);
}

void VibrationSwitch::OnToggleValueChanged(bool isOn) {
    if (Haptics* haptics = Haptics::Of(stage())) haptics->enabled = isOn;
    KeepToggleState(stage(), saveKey, isOn);
}

}  // namespace ts
