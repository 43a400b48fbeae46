/*
 * Finds the stage's Screen service, which Of creates when absent, while SizeOf and DpOf leave the
 * stage as it is.
 */
#include "render/Screen.h"

#include <algorithm>
#include <cmath>

#include "core/Stage.h"

namespace ts {

float Screen::dp() const {
    if (std::isfinite(pixelsPerDp) && pixelsPerDp > 0) return pixelsPerDp;
    // 1920 x 1080 gives 1080 / 360 = 3; the floor of 1 keeps the result above 0 for an empty
    // window.
    return float(std::max(std::min(width, height), 1)) / 360;
}

Screen& Screen::Of(Stage& stage) {
    if (Screen* s = stage.service<Screen>()) return *s;
    return stage.SetService(std::make_unique<Screen>());
}

Vector2 Screen::SizeOf(const Stage& stage) {
    const Screen* s = stage.service<Screen>();
    return s ? s->size() : Vector2{float(kDefaultWidth), float(kDefaultHeight)};
}

float Screen::DpOf(const Stage& stage) {
    const Screen* s = stage.service<Screen>();
    return s ? s->dp() : Screen().dp();
}

}  // namespace ts
