/*
 * Keeps a slider and the music channel's position in step in both directions. OnFrame copies
 * length and time to the slider, and the listener added in OnFirstFrame passes slider changes to
 * Seek. The showing_ flag separates the two paths, so the panel's own progress does not come back
 * as a seek.
 */
#include "BgmSeekSlider.h"

#include <algorithm>

#include "reflect/TypeBuilder.h"

namespace ts {

const TypeInfo& BgmSeekSlider::StaticType() {
    static const TypeInfo t = TypeBuilder<BgmSeekSlider>("BgmSeekSlider")
                                  .Field("slider", &BgmSeekSlider::slider)
                                  .Field("panel", &BgmSeekSlider::panel)
                                  .Build();
    return t;
}
const TypeInfo& BgmSeekSlider::type() const { return StaticType(); }
TS_REGISTER_TYPE(BgmSeekSlider)

void BgmSeekSlider::OnFirstFrame() {
    if (!slider) return;
    slider->SetMinValue(0);
    listener_ = ListenFor(slider->onValueChanged, *this, &BgmSeekSlider::Seek);
}

void BgmSeekSlider::OnDestroyed() {
    if (slider) slider->onValueChanged.RemoveListener(listener_);
}

void BgmSeekSlider::OnFrame() {
    if (!slider || !panel) return;
    const Ref<AudioSource>& source = panel->bgmSource;
    const float length = source && source->clip ? source->clip->length : 0;
    // Raised before the range changes too, since a new maximum may shift the value and must not
    // reach Seek as a user's move.
    showing_ = true;
    slider->SetMaxValue(std::max(length, 0.001f));  // a range of nothing would pin the handle
    slider->SetValueWithoutNotify(source ? source->time() : 0);
    showing_ = false;
}

void BgmSeekSlider::Seek(float seconds) {
    if (showing_ || !panel) return;
    if (panel->isPlayBgm)
        panel->SetBgmTime(seconds);
    else if (Ref<AudioSource>& source = panel->bgmSource; source && source->isPaused())
        source->SetTime(seconds);
}

}  // namespace ts
