#pragma once
#include "core/Stage.h"

namespace ts {

struct Application {
    // Running, as opposed to a stage being edited or loaded (design time).
    static bool isPlaying() {
        Stage* s = Stage::Current();
        return s && s->playing();
    }
    // Frames per second the host should aim for; the host reads it, content sets it.
    static int targetFrameRate;
    // Asks the host to end the run after this frame, as closing the window does.
    static void Quit() { quitRequested = true; }
    inline static bool quitRequested = false;
};

}  // namespace ts
