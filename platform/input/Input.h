#pragma once
#include "math/Vector.h"

namespace ts {

// Polling the current stage's primary pointer (the mouse, or the first finger down) the way
// components ask during a frame. Button 0 is the primary button; there is no other.
struct Input {
    static bool GetMouseButtonDown(int button);  // went down during this frame
    static bool GetMouseButtonUp(int button);    // came up during this frame
    static bool GetMouseButton(int button);      // is held
    static Vector3 mousePosition();              // screen pixels, y up; z is 0
};

}  // namespace ts
