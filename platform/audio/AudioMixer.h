#pragma once
#include <cstdint>
#include <memory>
#include <string_view>

#include "audio/AudioClip.h"

namespace ts {

// A voice is one clip sounding once (or looping) from an offset at a volume. The channels of
// the stage (AudioSource) are built from voices: a channel's own clip is one voice and each
// of its one-shots is another, so a backend only ever mixes voices.
using VoiceId = uint64_t;  // 0 is never a voice

enum class VoiceState { playing, paused, ended };

struct VoiceStart {
    std::shared_ptr<const AudioClip> clip;  // never null
    double offset = 0;                      // seconds into the clip, within [0, clip length]
    float volume = 1;                       // the effective volume, 0..1
    bool loop = false;
    std::string_view channel;  // the channel's object path, for records and diagnostics
};

// The contract of the sound output of a backend.
//
// - Start returns a new id, never one used before in this process run, and the voice is
//   heard from the next mix on. Every other call names a voice by that id; an id that has
//   ended (stopped, or finished on its own) or was never started is accepted and ignored, and
//   State answers `ended` for it.
// - A voice advances on the sound clock (real time, unaffected by the game's time scale).
//   A looping voice wraps to 0 at the clip's end; any other voice ends there by itself.
// - Volumes are effective volumes, already multiplied out by the core, in 0..1.
// - Pause keeps the position; Resume goes on from it. Seek takes seconds within
//   [0, clip length] (the core clamps); seeking a paused voice keeps it paused.
// - All calls come from the frame thread. A backend that mixes on another thread guards its
//   own state; Position and State may lag the mix by one buffer.
class AudioMixer {
public:
    virtual ~AudioMixer() = default;

    virtual VoiceId Start(const VoiceStart& voice) = 0;
    virtual void Stop(VoiceId voice) = 0;
    virtual void Pause(VoiceId voice) = 0;
    virtual void Resume(VoiceId voice) = 0;
    virtual void SetVolume(VoiceId voice, float volume) = 0;
    virtual void SetLoop(VoiceId voice, bool loop) = 0;
    virtual void Seek(VoiceId voice, double seconds) = 0;

    virtual double Position(VoiceId voice) const = 0;  // seconds into the clip; 0 once ended
    virtual VoiceState State(VoiceId voice) const = 0;
};

}  // namespace ts
