#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "audio/AudioMixer.h"
#include "audio/Limiter.h"

namespace ts {

class PcmClip;
class SoundStream;

// The real mixer: sums the decoded samples of every voice (backends/sdl/PcmClip.h) into the
// output, each at its volume. Frame-thread calls and Mix, from the sound device's thread or
// from the frame step, share one lock. A clip without samples (one the backend did not decode)
// plays as silence of its length, so channels still end and loop on time. A long clip
// (backends/sdl/SoundStream.h) is decoded as it plays, by Feed; one whose file cannot be read
// then is reported once and ends at once. The sum goes through a limiter: overlapping loud
// clips bend under full scale instead of clipping.
class VoiceMixer : public AudioMixer {
public:
    VoiceMixer();
    VoiceId Start(const VoiceStart& voice) override;
    void Stop(VoiceId voice) override;
    void Pause(VoiceId voice) override;
    void Resume(VoiceId voice) override;
    void SetVolume(VoiceId voice, float volume) override;
    void SetLoop(VoiceId voice, bool loop) override;
    void Seek(VoiceId voice, double seconds) override;
    double Position(VoiceId voice) const override;
    VoiceState State(VoiceId voice) const override;

    // Writes the next `frames` sample frames (interleaved stereo, kMixRate) of every voice
    // mixed together, and moves the voices on by as much.
    void Mix(int16_t* out, int frames);
    // Frame step, before the frame's mix: decodes what the streamed voices will need next.
    void Feed();

    size_t voiceCount() const;

    // Told of each voice at the mix that takes its first samples, on the mixing thread, inside
    // the mix: how a benchmark learns when a start left the mixer. Empty: nobody asks.
    void OnFirstMix(std::function<void(VoiceId)> told);

private:
    struct Voice {
        VoiceId id;
        std::shared_ptr<const AudioClip> clip;
        const PcmClip* pcm;  // null: silence, or streamed
        std::shared_ptr<SoundStream> stream;
        int64_t frames;    // the clip's length in sample frames
        int64_t position;  // sample frames into the clip
        float volume;
        bool loop, paused;
        bool mixed = false;  // some of it has been
    };
    Voice* Find(VoiceId id);
    const Voice* Find(VoiceId id) const;

    mutable std::mutex mutex_;
    std::vector<Voice> voices_;
    std::vector<float> sum_;  // scratch of Mix
    // Frame thread: the streams Feed decodes for, made room for as voices start.
    std::vector<std::pair<std::shared_ptr<SoundStream>, bool>> feeding_;
    Limiter limiter_;
    VoiceId nextId_ = 1;
    std::function<void(VoiceId)> firstMix_;
};

}  // namespace ts
