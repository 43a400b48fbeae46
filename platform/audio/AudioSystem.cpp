/*
 * Keeps the list of channels that have voices and syncs them in the present phase. Each channel
 * stores its own index in the list, so joining and leaving need no search.
 */
#include "audio/AudioSystem.h"

#include "audio/AudioSource.h"
#include "core/Stage.h"

namespace ts {

AudioSystem* AudioSystem::Of(const Stage& stage) { return stage.service<AudioSystem>(); }

AudioSystem& AudioSystem::Install(Stage& stage, std::unique_ptr<AudioMixer> mixer) {
    if (AudioSystem* existing = Of(stage)) return *existing;
    AudioSystem& a = stage.SetService(std::make_unique<AudioSystem>(std::move(mixer)));
    stage.OnPhase(FramePhase::present, [&a] { a.Sync(); });
    return a;
}

void AudioSystem::Track(AudioSource& source) {
    if (source.liveSlot_ != AudioSource::kNotLive) return;
    source.liveSlot_ = live_.size();
    live_.push_back(&source);
}

void AudioSystem::Untrack(AudioSource& source) {
    size_t slot = source.liveSlot_;
    if (slot == AudioSource::kNotLive) return;
    // The last entry fills the gap: taking B out of [A, B, C] leaves [A, C]. When the source is
    // itself the last, it is written over itself, so its slot is reset only afterwards.
    live_[slot] = live_.back();
    live_[slot]->liveSlot_ = slot;
    live_.pop_back();
    source.liveSlot_ = AudioSource::kNotLive;
}

void AudioSystem::Sync() {
    // Backwards, so that a channel that leaves (swapped with the last) has been synced already.
    for (size_t i = live_.size(); i-- > 0;) live_[i]->Sync();
}

}  // namespace ts
