/*
 * Turns a pointer click or a direct Click call into a firing of onClick, both under the same
 * interactable and active check.
 */
#include "ui/Button.h"

#include "core/Stage.h"
#include "reflect/TypeBuilder.h"
#include "system/Haptics.h"

namespace ts {

const TypeInfo& Button::StaticType() {
    static const TypeInfo t = TypeBuilder<Button>("Button", &Selectable::StaticType())
                                  .Field("onClick", &Button::onClick)
                                  .Op("Click", &Button::Click)
                                  .Build();
    return t;
}
const TypeInfo& Button::type() const { return StaticType(); }
TS_REGISTER_TYPE(Button)

void Button::Click() {
    if (interactable && isActiveAndEnabled()) onClick.Fire();
}

void Button::OnPointerClick(const PointerEvent&) {
    // Tested here as well as in Click, so a click that fires nothing gives no vibration.
    if (interactable && isActiveAndEnabled()) Haptics::Press(stage());
    Click();
}

}  // namespace ts
