/*
 * Brings a stored volume to the slider and the audio source, then follows the slider. SetVolume
 * sets the source, puts the value into the preferences and starts the wait in SaveSoon. A further
 * change replaces that wait, so changes close together end in one save, and SavePending cuts the
 * wait short when the component is hidden or destroyed.
 */
#include "VolumeSlider.h"

#include <algorithm>
#include <cmath>

#include "content/Preferences.h"
#include "reflect/TypeBuilder.h"

namespace ts {

const TypeInfo& VolumeSlider::StaticType() {
    static const TypeInfo t = TypeBuilder<VolumeSlider>("VolumeSlider")
                                  .Field("audioSource", &VolumeSlider::audioSource)
                                  .Field("volumeSlider", &VolumeSlider::volumeSlider)
                                  .Field("volumeIcon", &VolumeSlider::volumeIcon)
                                  .Field("saveKey", &VolumeSlider::saveKey)
                                  .Field("defaultVolume", &VolumeSlider::defaultVolume)
                                  .Op("SetVolume", &VolumeSlider::SetVolume)
                                  .Op("ResetToDefault", &VolumeSlider::ResetToDefault)
                                  .Build();
    return t;
}
const TypeInfo& VolumeSlider::type() const { return StaticType(); }
TS_REGISTER_TYPE(VolumeSlider)

void VolumeSlider::OnFirstFrame() {
    InitializeUI();
    LoadVolume();
    // Listening starts last, so setting up the slider does not run SetVolume a second time.
    if (volumeSlider) listener_ = ListenFor(volumeSlider->onValueChanged, *this, &VolumeSlider::SetVolume);
}

// Hidden or gone before the delay is over: the change is saved now.
void VolumeSlider::OnDeactivate() { SavePending(); }

void VolumeSlider::OnDestroyed() {
    if (volumeSlider) volumeSlider->onValueChanged.RemoveListener(listener_);
    SavePending();
}

void VolumeSlider::SavePending() {
    // An empty saving_ means no save is waiting, so hiding and then destroying the component saves
    // once.
    if (!saving_) return;
    StopRoutine(saving_);
    saving_ = {};
    if (Preferences* p = Preferences::Of(stage())) p->SaveInBackground();
}

void VolumeSlider::InitializeUI() {
    if (!volumeSlider) return;
    volumeSlider->SetMinValue(0);
    volumeSlider->SetMaxValue(1);
    volumeSlider->SetWholeNumbers(false);
}

void VolumeSlider::LoadVolume() {
    Preferences* p = Preferences::Of(stage());
    float v = p ? p->GetFloat(saveKey, defaultVolume) : defaultVolume;
    // The NaN test comes first because clamp does not bring NaN into range. A stored 1.8 becomes 1
    // and -0.2 becomes 0.
    v = std::isnan(v) ? defaultVolume : std::clamp(v, 0.f, 1.f);  // a stored file may say anything
    if (volumeSlider) volumeSlider->SetValue(v);
    // Called directly: the slider has no listener yet and may be absent.
    SetVolume(v);
}

void VolumeSlider::SetVolume(float value) {
    if (audioSource) audioSource->volume = value;
    Preferences* p = Preferences::Of(stage());
    if (!p) return;
    p->SetFloat(saveKey, value);
    if (saving_) StopRoutine(saving_);
    saving_ = StartRoutine(SaveSoon());
}

Routine VolumeSlider::SaveSoon() {
    co_await Seconds(kSaveDelay);
    // Cleared when the wait is over, so a later call does not take this routine for one still
    // waiting.
    saving_ = {};
    if (Preferences* p = Preferences::Of(stage())) p->SaveInBackground();
}

void VolumeSlider::ResetToDefault() { SetVolume(defaultVolume); }

}  // namespace ts
