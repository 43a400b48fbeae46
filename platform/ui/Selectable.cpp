/*
 * Records presses in a flag and turns it, together with interactable, into a tint once a frame.
 * The pointer handlers do not shade anything themselves, so a change of interactable made
 * elsewhere shows at the next OnFrame too.
 */
#include "ui/Selectable.h"

#include "reflect/TypeBuilder.h"

namespace ts {

const TypeInfo& Selectable::StaticType() {
    static const TypeInfo t = TypeBuilder<Selectable>("Selectable")
                                  .Field("interactable", &Selectable::interactable)
                                  .Field("targetGraphic", &Selectable::targetGraphic)
                                  .Field("pressedColor", &Selectable::pressedColor)
                                  .Field("disabledColor", &Selectable::disabledColor)
                                  .Build();
    return t;
}
const TypeInfo& Selectable::type() const { return StaticType(); }

void Selectable::OnPointerDown(const PointerEvent&) { pressed_ = interactable; }
void Selectable::OnPointerUp(const PointerEvent&) { pressed_ = false; }

void Selectable::OnFrame() {
    if (targetGraphic.empty()) targetGraphic = GetComponent<Graphic>();
    if (Graphic* g = targetGraphic.get())
        g->SetTint(!interactable ? disabledColor : pressed_ ? pressedColor : Color::white());
}

void Selectable::OnDeactivate() {
    // OnFrame is not relied on to undo the shading here: without this reset the control could come
    // back still marked as pressed.
    pressed_ = false;
    if (Graphic* g = targetGraphic.get()) g->SetTint(Color::white());
}

}  // namespace ts
