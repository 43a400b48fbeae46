/*
 * Sorts SDL events one at a time into presses, moves and releases on PointerInput. Mouse positions
 * go through the display's ToScreen, while finger positions are scaled and flipped here. A finger
 * gets its pointer id on its down event, keeps it through its motion and gives it back after its
 * release, so the table holds the fingers now touching.
 */
#include "backends/sdl/PointerFeed.h"

#include <SDL.h>

#include <algorithm>

#include "backends/sdl/SdlDisplay.h"
#include "input/PointerInput.h"

namespace ts {

int PointerFeed::IdOf(int64_t finger, bool down) {
    for (auto& [f, id] : fingers_)
        if (f == finger) return id;
    if (!down) return -1;  // a finger that went down before we looked
    // The lowest free id: with 1 and 3 held down, a new finger gets 2.
    int id = 1;
    while (std::any_of(fingers_.begin(), fingers_.end(), [id](auto& e) { return e.second == id; })) ++id;
    fingers_.emplace_back(finger, id);
    return id;
}

void PointerFeed::Lift(int64_t finger) {
    std::erase_if(fingers_, [finger](auto& e) { return e.first == finger; });
}

bool PointerFeed::Handle(const SDL_Event& e, PointerInput& input, const SdlDisplay& display) {
    switch (e.type) {
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            // Skipped events still return true, so the caller takes them for pointer events and
            // looks no further.
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) return true;
            if (e.type == SDL_MOUSEBUTTONDOWN)
                input.Press(PointerInput::kMouse, display.ToScreen(float(e.button.x), float(e.button.y)));
            else
                input.Release(PointerInput::kMouse, display.ToScreen(float(e.button.x), float(e.button.y)));
            return true;
        case SDL_MOUSEMOTION:
            if (e.motion.which != SDL_TOUCH_MOUSEID)
                input.Move(PointerInput::kMouse, display.ToScreen(float(e.motion.x), float(e.motion.y)));
            return true;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            const int id = IdOf(e.tfinger.fingerId, e.type == SDL_FINGERDOWN);
            if (id < 0) return true;
            // Finger positions are fractions of the window.
            const Vector2 size = display.pixelSize();
            // SDL counts y from the top, the stage from the bottom: 0.25 in a window 720 high
            // becomes 540.
            const Vector2 at{e.tfinger.x * size.x, (1 - e.tfinger.y) * size.y};
            if (e.type == SDL_FINGERDOWN)
                input.Press(id, at);
            else if (e.type == SDL_FINGERMOTION)
                input.Move(id, at);
            else {
                input.Release(id, at);
                Lift(e.tfinger.fingerId);
            }
            return true;
        }
        default:
            return false;
    }
}

}  // namespace ts
