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
};

}  // namespace ts
