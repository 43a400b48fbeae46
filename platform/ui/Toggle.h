#pragma once
#include "reflect/Hook.h"
#include "ui/Selectable.h"

namespace ts {

// An on/off switch: a click flips it. Every change of state fires onValueChanged with the new
// state (a bool); SetIsOnWithoutNotify changes it silently. `graphic` (a check mark) shows
// while it is on.
class Toggle : public Selectable, public PointerClickHandler {
public:
    const TypeInfo& type() const override;
    static const TypeInfo& StaticType();

    Ref<Graphic> graphic;
    Hook onValueChanged;

    bool isOn() const { return isOn_; }
    void SetIsOn(bool on);
    void SetIsOnWithoutNotify(bool on) { isOn_ = on; }

    void OnPointerClick(const PointerEvent&) override;

protected:
    void OnFrame() override;

private:
    bool isOn_ = true;
};

}  // namespace ts
