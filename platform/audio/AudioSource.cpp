/*
 * Turns a channel's fields and play calls into voices on the stage's mixer. `volume`, `loop` and
 * `clip` are plain data, so the values last handed to the voices are kept beside them and
 * Reconcile compares the two, before plays, pauses and seeks and once a frame through Sync.
 * Starting a voice puts the channel on the system's live list; Cut, or a Sync that finds no voice
 * left, takes it off.
 */
#include "audio/AudioSource.h"

#include <algorithm>
#include <cmath>

#include "audio/AudioSystem.h"
#include "content/AssetField.h"
#include "reflect/TypeBuilder.h"
#include "runtime/Log.h"

namespace ts {

const TypeInfo& AudioSource::StaticType() {
    static const TypeInfo t = TypeBuilder<AudioSource>("AudioSource")
                                  .Field("clip", &AudioSource::clip)
                                  .Field("volume", &AudioSource::volume)
                                  .Field("loop", &AudioSource::loop)
                                  .Field("playOnActivate", &AudioSource::playOnActivate)
                                  .Op("Play", &AudioSource::Play)
                                  .Op("Stop", &AudioSource::Stop)
                                  .Op("Pause", &AudioSource::Pause)
                                  .Op("UnPause", &AudioSource::UnPause)
                                  .Build();
    return t;
}
const TypeInfo& AudioSource::type() const { return StaticType(); }
TS_REGISTER_TYPE(AudioSource)

namespace {
// std::clamp would let NaN through, since comparisons with it are false, so it becomes silence
// first.
float Clamp01(float v) { return std::isnan(v) ? 0.f : std::clamp(v, 0.f, 1.f); }
}  // namespace

AudioSource::~AudioSource() { Cut(); }

float AudioSource::Effective(float scale) const { return Clamp01(volume) * Clamp01(scale); }

// Compares with the clip the voice was started with, so isPlaying, isPaused and time answer for a
// newly assigned clip at once, even before Reconcile stops the old voice.
bool AudioSource::OwnVoiceCurrent() const { return own_ != 0 && clip.get() == ownClip_.get(); }

bool AudioSource::CanStart() {
    if (!isActiveAndEnabled()) {
        Log::Warning("cannot play on an inactive audio channel", this);
        return false;
    }
    // Has to run before Start, which sets appliedVolume_ to the current volume: a change not yet
    // handed to the older voices would then go unnoticed.
    Reconcile();
    if (!system_) system_ = AudioSystem::Of(stage());
    return system_ != nullptr;
}

VoiceId AudioSource::Start(const std::shared_ptr<AudioClip>& c, float scale, bool loops) {
    std::string channel = DescribeObject(&gameObject());
    VoiceId id = system_->mixer().Start({c, 0, Effective(scale), loops, channel});
    if (system_->startObserver) system_->startObserver(*c, channel);
    appliedVolume_ = Clamp01(volume);  // the other voices were reconciled before this start
    system_->Track(*this);
    return id;
}

void AudioSource::Play() {
    if (!CanStart()) return;
    AudioMixer& m = system_->mixer();
    if (own_) m.Stop(own_);
    own_ = 0;
    ownClip_.reset();
    for (const OneShot& s : oneShots_) m.Resume(s.voice);
    if (!clip) return;
    own_ = Start(clip, 1, loop);
    ownClip_ = clip;
    appliedLoop_ = loop;
}

void AudioSource::PlayOneShot(const std::shared_ptr<AudioClip>& oneShot, float volumeScale) {
    if (!oneShot || !CanStart()) return;
    // The scale is kept without the channel's volume so that Reconcile can apply a new one: scale
    // 0.5 sounds at 0.4 under volume 0.8, and at 0.2 once the volume is 0.4.
    oneShots_.push_back({Start(oneShot, volumeScale, false), Clamp01(volumeScale)});
}

// Also run by the destructor, because the live list holds plain pointers and a channel must leave
// it before it dies.
void AudioSource::Cut() {
    if (!system_) return;
    AudioMixer& m = system_->mixer();
    if (own_) m.Stop(own_);
    for (const OneShot& s : oneShots_) m.Stop(s.voice);
    own_ = 0;
    ownClip_.reset();
    oneShots_.clear();
    system_->Untrack(*this);
}

void AudioSource::Stop() { Cut(); }

void AudioSource::Pause() {
    if (!system_) return;
    Reconcile();
    AudioMixer& m = system_->mixer();
    if (own_) m.Pause(own_);
    for (const OneShot& s : oneShots_) m.Pause(s.voice);
}

void AudioSource::UnPause() {
    if (!system_) return;
    Reconcile();
    AudioMixer& m = system_->mixer();
    if (own_) m.Resume(own_);
    for (const OneShot& s : oneShots_) m.Resume(s.voice);
}

// own_ is non-zero only after a Start, which needs system_, so no null check is needed here.
bool AudioSource::isPlaying() const { return OwnVoiceCurrent() && system_->mixer().State(own_) == VoiceState::playing; }

bool AudioSource::isPaused() const { return OwnVoiceCurrent() && system_->mixer().State(own_) == VoiceState::paused; }

float AudioSource::time() const { return OwnVoiceCurrent() ? float(system_->mixer().Position(own_)) : 0.f; }

void AudioSource::SetTime(float seconds) {
    if (!system_) return;
    Reconcile();
    // Tested after Reconcile, which drops the own voice when the clip has changed.
    if (!own_) return;
    // For a clip of 3 seconds, -1 becomes 0 and 5 becomes 3.
    double t = std::isnan(seconds) ? 0.0 : std::clamp(double(seconds), 0.0, double(ownClip_->length));
    system_->mixer().Seek(own_, t);
}

void AudioSource::Reconcile() {
    if (!system_) return;
    AudioMixer& m = system_->mixer();
    if (own_ && !OwnVoiceCurrent()) {
        m.Stop(own_);
        own_ = 0;
        ownClip_.reset();
    }
    if (float v = Clamp01(volume); v != appliedVolume_) {
        appliedVolume_ = v;
        if (own_) m.SetVolume(own_, v);
        for (const OneShot& s : oneShots_) m.SetVolume(s.voice, v * s.scale);
    }
    if (own_ && loop != appliedLoop_) {
        appliedLoop_ = loop;
        m.SetLoop(own_, loop);
    }
}

// Runs only for channels on the live list; Start puts them there with system_ already set.
void AudioSource::Sync() {
    Reconcile();
    AudioMixer& m = system_->mixer();
    if (own_ && m.State(own_) == VoiceState::ended) {
        own_ = 0;
        ownClip_.reset();
    }
    std::erase_if(oneShots_, [&m](const OneShot& s) { return m.State(s.voice) == VoiceState::ended; });
    if (!own_ && oneShots_.empty()) system_->Untrack(*this);
}

void AudioSource::OnActivate() {
    if (playOnActivate && clip) Play();
}

void AudioSource::OnDeactivate() { Cut(); }

}  // namespace ts
