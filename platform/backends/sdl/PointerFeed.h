#pragma once
#include <cstdint>
#include <vector>

union SDL_Event;

namespace ts {

class PointerInput;
class SdlDisplay;

// Turns SDL's mouse and finger events into the stage's pointer events: the left mouse button
// as the mouse pointer, each finger as a pointer of its own (ids from 1, reused once lifted).
// Touches do not also arrive as mouse events, so a finger is never seen twice.
class PointerFeed {
public:
    // True when the event was a pointer event.
    bool Handle(const SDL_Event& event, PointerInput& input, const SdlDisplay& display);

private:
    int IdOf(int64_t finger, bool down);
    void Lift(int64_t finger);

    std::vector<std::pair<int64_t, int>> fingers_;  // SDL's finger id, pointer id
};

}  // namespace ts
