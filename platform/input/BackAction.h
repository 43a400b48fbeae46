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
    // As PressedThisFrame, for the one component that answers it: true once a frame, so a video
    // ended by the back action does not also send the stage back.
    static bool Take();

    void Tick();  // start of a frame

private:
    bool requested_ = false;
    bool thisFrame_ = false;
    bool taken_ = false;
};

}  // namespace ts
