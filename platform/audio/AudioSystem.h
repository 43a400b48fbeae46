#pragma once
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include "audio/AudioMixer.h"

namespace ts {

class AudioSource;
class Stage;

// The stage's sound: the backend's mixer and the channels that have voices on it. At the end
// of every frame each such channel hands its field changes (volume, loop, clip) to its voices
// and forgets the voices that have ended.
class AudioSystem {
public:
    explicit AudioSystem(std::unique_ptr<AudioMixer> mixer) : mixer_(std::move(mixer)) {}

    AudioMixer& mixer() const { return *mixer_; }

    // Null until installed: a stage without sound plays nothing, silently.
    static AudioSystem* Of(const Stage& stage);
    // Makes `mixer` the stage's sound output (the first install wins; later ones are ignored).
    static AudioSystem& Install(Stage& stage, std::unique_ptr<AudioMixer> mixer);

    // Frame step.
    void Sync();

    // Told of every clip a channel starts, with the channel's object path: how a tool (an
    // input script's `heard`) learns what was played. Empty: nobody asks.
    std::function<void(const AudioClip& clip, std::string_view channel)> startObserver;

private:
    friend class AudioSource;
    void Track(AudioSource& source);
    void Untrack(AudioSource& source);

    std::unique_ptr<AudioMixer> mixer_;
    std::vector<AudioSource*> live_;  // channels with voices; unordered
};

}  // namespace ts
