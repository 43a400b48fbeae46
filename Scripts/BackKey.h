#pragma once
#include <string>
#include <vector>

#include "core/Component.h"
#include "ui/Button.h"

namespace ts {

// What the platform's back action (Escape, a phone's back button) does outside a video, as on a
// phone: it closes the open panel on top (presses the first of `closeButtons` on show), else
// presses the stage's back control while that is shown, brings an open device with no
// back control yet back to the start, and on the start screen a second back within `quitWindow`
// seconds ends the program; the first one says so in a caption.
class BackKey : public Component {
public:
    const TypeInfo& type() const override;
    static const TypeInfo& StaticType();

    Ref<Button> backButton;
    std::vector<Ref<Button>> closeButtons;  // the panels' close controls, topmost first
    std::string quitHint = "press back again to quit";
    float quitWindow = 2;  // seconds

protected:
    void OnFrame() override;

private:
    double lastBack_ = -1e9;  // unscaled seconds of the back that showed the hint
};

}  // namespace ts
