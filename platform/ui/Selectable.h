#pragma once
#include "input/PointerEvent.h"
#include "ui/Graphic.h"

namespace ts {

// What UI controls share: whether the user may operate them, and the graphic that shows it
// (darker while pressed, faded while not interactable). Left unset, the graphic is the first
// one on the control's own object.
class Selectable : public Component, public PointerPressHandler, public PointerReleaseHandler {
public:
    const TypeInfo& type() const override;
    static const TypeInfo& StaticType();

    bool interactable = true;
    Ref<Graphic> targetGraphic;
    Color pressedColor{0.78f, 0.78f, 0.78f, 1};
    Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};

    void OnPointerDown(const PointerEvent& e) override;
    void OnPointerUp(const PointerEvent& e) override;

protected:
    void OnFrame() override;  // shades the target graphic
    void OnDeactivate() override;

private:
    bool pressed_ = false;
};

}  // namespace ts
