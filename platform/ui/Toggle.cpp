/*
 * Keeps an on/off state that clicks flip, and shows it through the alpha of a mark graphic. Clicks
 * go through SetIsOn, which fires the hook, while OnFrame carries the state to the mark.
 */
#include "ui/Toggle.h"

#include "core/Stage.h"
#include "reflect/TypeBuilder.h"
#include "system/Haptics.h"

namespace ts {

const TypeInfo& Toggle::StaticType() {
    static const TypeInfo t = TypeBuilder<Toggle>("Toggle", &Selectable::StaticType())
                                  .Field("isOn", &Toggle::isOn_)
                                  .Field("graphic", &Toggle::graphic)
                                  .Field("onValueChanged", &Toggle::onValueChanged)
                                  .Op("SetIsOn", &Toggle::SetIsOn)
                                  .Op("SetIsOnWithoutNotify", &Toggle::SetIsOnWithoutNotify)
                                  .Build();
    return t;
}
const TypeInfo& Toggle::type() const { return StaticType(); }
TS_REGISTER_TYPE(Toggle)

void Toggle::SetIsOn(bool on) {
    // Setting the present value fires nothing, so a handler may set the same value again without
    // looping.
    if (on == isOn_) return;
    // Stored before firing, so handlers that read the toggle see the new state.
    isOn_ = on;
    onValueChanged.Fire(on);
}

void Toggle::OnPointerClick(const PointerEvent&) {
    if (!interactable) return;
    SetIsOn(!isOn_);
    Haptics::Press(stage());  // after the change: the switch that turns vibration on is felt
}

void Toggle::OnFrame() {
    Selectable::OnFrame();
    // Follows the base call, so this tint wins if the mark is also the target graphic.
    if (Graphic* g = graphic.get()) g->SetTint({1, 1, 1, isOn_ ? 1.f : 0.f});
}

}  // namespace ts
