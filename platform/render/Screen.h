#pragma once
#include "math/Vector.h"

namespace ts {

class Stage;

// The display the stage is shown on, in pixels. The backend sets it when the window opens,
// is resized or the device turns; cameras take their aspect from it and canvases their scale.
class Screen {
public:
    static constexpr int kDefaultWidth = 1920, kDefaultHeight = 1080;

    int width = kDefaultWidth;
    int height = kDefaultHeight;
    // Pixels in one dp (a finger's measure: 48 dp is the smallest target), as the backend knows
    // it from the display; 0 when it does not, and then the short side is 360 dp.
    float pixelsPerDp = 0;

    Vector2 size() const { return {float(width), float(height)}; }
    float dp() const;  // pixels in one dp, always above 0

    // The stage's screen, made with the default size on first use.
    static Screen& Of(Stage& stage);
    // The installed screen's size, or the default size when none is installed.
    static Vector2 SizeOf(const Stage& stage);
    // The installed screen's pixels in one dp, or the default screen's.
    static float DpOf(const Stage& stage);
};

}  // namespace ts
