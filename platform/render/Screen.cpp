/*
 * Finds the stage's screen; Of installs one when missing, while SizeOf leaves the stage unchanged
 * and answers 1920 by 1080.
 */
#include "render/Screen.h"

#include "core/Stage.h"

namespace ts {

Screen& Screen::Of(Stage& stage) {
    if (Screen* s = stage.service<Screen>()) return *s;
    return stage.SetService(std::make_unique<Screen>());
}

Vector2 Screen::SizeOf(const Stage& stage) {
    const Screen* s = stage.service<Screen>();
    return s ? s->size() : Vector2{float(kDefaultWidth), float(kDefaultHeight)};
}

}  // namespace ts
