#pragma once
#include "core/Component.h"
#include "input/PointerEvent.h"

namespace ts {

// One entry of the card list: pressed, it brings its card onto the stage under the device's
// card anchor, where the new card pushes the previous one out; while the hybrid panel is shown
// it puts its card into the composer's selected slot instead. A press that turns into a drag
// brings the card out taken, and the finger goes on dragging it towards the device.
class CyberCardIniter : public Component, public PointerDragHandler {
public:
    const TypeInfo& type() const override;
    static const TypeInfo& StaticType();

    Ref<GameObject> targetCard;            // the card template
    Ref<GameObject> targetoffArmorEffect;  // handed to every card it brings

    void InitCard();  // does nothing while an armour goes on

    void OnDrag(const PointerEvent& e) override;
};

}  // namespace ts
