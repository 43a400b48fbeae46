/*
 * Keeps a toggle and a channel's loop flag in agreement. The first frame settles both from the
 * kept state, or the toggle from the channel when nothing is kept, and only then starts listening.
 * From there a change of the toggle goes to the channel and into the store.
 */
#include "ToggleAudioLoop.h"

#include "KeptToggle.h"
#include "reflect/TypeBuilder.h"

namespace ts {

const TypeInfo& ToggleAudioLoop::StaticType() {
    static const TypeInfo t = TypeBuilder<ToggleAudioLoop>("ToggleAudioLoop")
                                  .Field("loopToggle", &ToggleAudioLoop::loopToggle)
                                  .Field("audioSource", &ToggleAudioLoop::audioSource)
                                  .Field("loopToggleKey", &ToggleAudioLoop::loopToggleKey)
                                  .Op("OnToggleChanged", &ToggleAudioLoop::OnToggleChanged)
                                  .Build();
    return t;
}
const TypeInfo& ToggleAudioLoop::type() const { return StaticType(); }
TS_REGISTER_TYPE(ToggleAudioLoop)

void ToggleAudioLoop::OnFirstFrame() {
    if (!loopToggle) return;
    if (std::optional<bool> on = KeptToggleState(stage(), loopToggleKey)) {
        loopToggle->SetIsOn(*on);
        if (audioSource) audioSource->loop = *on;
    } else if (audioSource) {
        loopToggle->SetIsOn(audioSource->loop);
    }
    // Hooked up last: the SetIsOn calls above would otherwise come back through OnToggleChanged
    // and write the state just read.
    listener_ = ListenFor(loopToggle->onValueChanged, *this, &ToggleAudioLoop::OnToggleChanged);
}

void ToggleAudioLoop::OnDestroyed() {
    if (loopToggle) loopToggle->onValueChanged.RemoveListener(listener_);
}

void ToggleAudioLoop::OnToggleChanged(bool isOn) {
    if (audioSource) audioSource->loop = isOn;
    KeepToggleState(stage(), loopToggleKey, isOn);
}

}  // namespace ts
