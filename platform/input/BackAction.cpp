/*
 * Turns back requests that arrive at any moment into a flag that holds for one whole frame: Tick
 * latches them in the input phase, and Take lets one caller per frame claim the press while
 * PressedThisFrame goes on reporting it.
 */
#include "input/BackAction.h"

#include <memory>

#include "core/Stage.h"

namespace ts {

BackAction& BackAction::Install(Stage& stage) {
    if (BackAction* b = Of(stage)) return *b;
    // Registered once per stage: a second Tick in the same frame would wipe the press just
    // latched.
    BackAction& b = stage.SetService(std::make_unique<BackAction>());
    stage.OnPhase(FramePhase::input, [&b] { b.Tick(); });
    return b;
}

BackAction* BackAction::Of(const Stage& stage) { return stage.service<BackAction>(); }

void BackAction::Tick() {
    thisFrame_ = requested_;
    requested_ = false;
    taken_ = false;
}

bool BackAction::PressedThisFrame() {
    Stage* s = Stage::Current();
    BackAction* b = s ? Of(*s) : nullptr;
    return b && b->thisFrame_;
}

bool BackAction::Take() {
    Stage* s = Stage::Current();
    BackAction* b = s ? Of(*s) : nullptr;
    if (!b || !b->thisFrame_ || b->taken_) return false;
    b->taken_ = true;
    return true;
}

}  // namespace ts
