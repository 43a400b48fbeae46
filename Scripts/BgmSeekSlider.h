#pragma once
#include "BgmPanel.h"
#include "core/Component.h"
#include "reflect/Hook.h"
#include "ui/Slider.h"

namespace ts {

// The music panel's seek bar: shows where the current track is, in seconds, and moves it
// where the slider is taken. While the music plays a move goes through the panel's
// SetBgmTime; while it is paused the held track is moved, and stays paused.
class BgmSeekSlider : public Component {
public:
    const TypeInfo& type() const override;
    static const TypeInfo& StaticType();

    Ref<Slider> slider;
    Ref<BgmPanel> panel;

protected:
    void OnFirstFrame() override;
    void OnFrame() override;
    void OnDestroyed() override;

private:
    void Seek(float seconds);

    ListenerId listener_ = 0;
    bool showing_ = false;  // the slider is being set to the position: not a move by the user
};

}  // namespace ts
