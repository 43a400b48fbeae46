#pragma once
#include "reflect/Hook.h"
#include "ui/Selectable.h"

namespace ts {

// Fires onClick when pressed and released on it, while interactable.
class Button : public Selectable, public PointerClickHandler {
public:
    const TypeInfo& type() const override;
    static const TypeInfo& StaticType();

    Hook onClick;

    void Click();  // as if clicked: fires onClick while interactable
    void OnPointerClick(const PointerEvent&) override;
};

}  // namespace ts
