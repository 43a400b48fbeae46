/*
 * Keeps one press as a small state machine: pointer down arms it, OnFrame measures how long it is
 * held, and EndPress closes it. Pointer up and the frame poll can both report the same release,
 * and isPressing makes the second report do nothing.
 */
#include "LongPressItem.h"

#include "core/Time.h"
#include "input/Input.h"
#include "reflect/TypeBuilder.h"
#include "runtime/Log.h"
#include "system/Haptics.h"

namespace ts {

const TypeInfo& LongPressItem::StaticType() {
    static const TypeInfo t = TypeBuilder<LongPressItem>("LongPressItem")
                                  .Field("longPressDuration", &LongPressItem::longPressDuration)
                                  .Field("onShortPress", &LongPressItem::onShortPress)
                                  .Field("onLongPress", &LongPressItem::onLongPress)
                                  .Reading("isPressing", [](const LongPressItem& l) { return l.isPressing; })
                                  .Op("EndPress", &LongPressItem::EndPress)
                                  .Op("TriggerLongPress", &LongPressItem::TriggerLongPress)
                                  .Build();
    return t;
}
const TypeInfo& LongPressItem::type() const { return StaticType(); }
TS_REGISTER_TYPE(LongPressItem)

void LongPressItem::OnPointerDown(const PointerEvent&) {
    isPressing = true;
    longPressTriggered = false;
    pressStartTime = Time::time();
    Haptics::Press(stage());
}

void LongPressItem::OnFrame() {
    if (!isPressing) return;
    // A release somewhere else ends the press too, one frame later.
    if (!Input::GetMouseButton(0)) {
        EndPress();
        return;
    }
    // At the default 0.5, a press begun at 10.0 fires on the first frame at 10.5 or later; the
    // flag stops the frames after it from firing again.
    if (!longPressTriggered && Time::time() - pressStartTime >= longPressDuration) TriggerLongPress();
}

void LongPressItem::TriggerLongPress() {
    longPressTriggered = true;
    onLongPress.Fire();
    Log::Info("long", this);
}

void LongPressItem::EndPress() {
    if (!isPressing) return;
    // After a long press the release fires nothing and only clears isPressing.
    if (!longPressTriggered) {
        onShortPress.Fire();
        Log::Info("short", this);
    }
    isPressing = false;
}

}  // namespace ts
