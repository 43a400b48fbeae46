#pragma once
#include "core/Component.h"
#include "input/PointerEvent.h"
#include "reflect/Hook.h"

namespace ts {

// Tells a short press on its object's collider from a long one: a press held for
// `longPressDuration` fires `onLongPress` at once, while still held; one that ends earlier fires
// `onShortPress`. Every press fires exactly one of them.
class LongPressItem : public Component, public PointerPressHandler, public PointerReleaseHandler {
public:
    const TypeInfo& type() const override;
    static const TypeInfo& StaticType();

    float longPressDuration = 0.5f;  // seconds of game time ("长按设置")
    Hook onShortPress;               // "事件"
    Hook onLongPress;

    void EndPress();
    void TriggerLongPress();
    bool pressing() const { return isPressing; }

    void OnPointerDown(const PointerEvent&) override;
    void OnPointerUp(const PointerEvent&) override { EndPress(); }

protected:
    void OnFrame() override;

private:
    bool isPressing = false;
    float pressStartTime = 0;  // game time, seconds
    bool longPressTriggered = false;
};

}  // namespace ts
