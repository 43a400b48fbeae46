/*
 * Carries a toggle's state from one run to the next through the preferences, under saveKey. The
 * first frame restores the toggle and then listens, so later changes are stored and logged as they
 * happen. Two further operations, bound by name, store the present state on demand and forget the
 * kept one.
 */
#include "ToggleSaver.h"

#include "KeptToggle.h"
#include "content/Preferences.h"
#include "reflect/TypeBuilder.h"
#include "runtime/Log.h"

namespace ts {

const TypeInfo& ToggleSaver::StaticType() {
    static const TypeInfo t = TypeBuilder<ToggleSaver>("ToggleSaver")
                                  .Field("targetToggle", &ToggleSaver::targetToggle)
                                  .Field("saveKey", &ToggleSaver::saveKey)
                                  .Op("OnToggleValueChanged", &ToggleSaver::OnToggleValueChanged)
                                  .Op("ManualSaveToggleState", &ToggleSaver::ManualSaveToggleState)
                                  .Op("ClearSavedState", &ToggleSaver::ClearSavedState)
                                  .Build();
    return t;
}
const TypeInfo& ToggleSaver::type() const { return StaticType(); }
TS_REGISTER_TYPE(ToggleSaver)

namespace {
const char* Said(bool on) { return on ? "True" : "False"; }
}  // namespace

void ToggleSaver::OnFirstFrame() {
    if (!targetToggle) return;
    // With nothing kept, the toggle stays as the stage set it. Restoring comes before listening,
    // so it is neither saved again nor logged.
    if (std::optional<bool> on = KeptToggleState(stage(), saveKey)) targetToggle->SetIsOn(*on);
    listener_ = ListenFor(targetToggle->onValueChanged, *this, &ToggleSaver::OnToggleValueChanged);
}

void ToggleSaver::OnDestroyed() {
    if (targetToggle) targetToggle->onValueChanged.RemoveListener(listener_);
}

void ToggleSaver::OnToggleValueChanged(bool isOn) {
    KeepToggleState(stage(), saveKey, isOn);
    Log::Info(std::string("Toggle状态已保存: ") + Said(isOn), this);
}

void ToggleSaver::ManualSaveToggleState() {
    if (!targetToggle) return;
    // Read from the toggle itself, so a state that never changed can be stored too.
    const bool on = targetToggle->isOn();
    KeepToggleState(stage(), saveKey, on);
    Log::Info(std::string("手动保存完成，状态: ") + Said(on), this);
}

void ToggleSaver::ClearSavedState() {
    if (Preferences* p = Preferences::Of(stage())) {
        // Only the kept entry goes: the toggle stays as it is, and its next change writes the key
        // again.
        p->DeleteKey(saveKey);
        p->SaveInBackground();
    }
    Log::Info("已清除保存的Toggle状态", this);
}

}  // namespace ts
