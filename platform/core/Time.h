/*
 * Forwards each call to the clock of the stage that is current at that moment, so a stage must
 * exist before any of them is used.
 */
#pragma once
#include "core/Stage.h"

namespace ts {

// The current stage's clock, read the way components read time.
struct Time {
    static float deltaTime() { return clock().deltaTime(); }
    static float unscaledDeltaTime() { return clock().unscaledDeltaTime(); }
    static float time() { return float(clock().time()); }
    static float unscaledTime() { return float(clock().unscaledTime()); }
    static float timeScale() { return clock().timeScale(); }
    // Acts on the whole current stage, not only on the caller.
    static void setTimeScale(float s) { Stage::Current()->clock().setTimeScale(s); }
    static int64_t frameCount() { return clock().frameCount(); }

private:
    static const Clock& clock() { return Stage::Current()->clock(); }
};

}  // namespace ts
