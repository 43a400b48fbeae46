#pragma once

namespace ts {

class Stage;

// The platform's back action: Escape on a keyboard, the back button of a phone. The backend
// reports it whenever it happens; components see it during the next frame.
class BackAction {
public:
    static BackAction& Install(Stage& stage);
    static BackAction* Of(const Stage& stage);

    void Request() { requested_ = true; }
    // During a frame: the back action came since the previous frame.
    static bool PressedThisFrame();

    void Tick();  // start of a frame

private:
    bool requested_ = false;
    bool thisFrame_ = false;
};

}  // namespace ts
