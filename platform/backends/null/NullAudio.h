#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "audio/AudioMixer.h"

namespace ts {

class Clock;
class Stage;

// One thing the null mixer was asked to do or saw happen. `end` is a voice that reached the
// end of its clip by itself; `stop` is one that was cut.
struct AudioEvent {
    enum class Kind { start, stop, end, pause, resume, volume, loop, seek };
    Kind kind;
    int64_t frame;  // the stage's frame count
    double time;    // unscaled stage time, seconds
    VoiceId voice;
    std::string clip;     // the clip's resource path, or its name when it has none
    std::string channel;  // the channel's object path
    float volume;         // effective volume after the event
    double position;      // seconds into the clip
    bool loop;
};

// The headless mixer: mixes nothing, advances every voice on the frame clock and records
// every start, stop and change, so that tests can ask what would have been heard.
class NullAudio : public AudioMixer {
public:
    struct Voice {
        VoiceId id;
        std::shared_ptr<const AudioClip> clip;
        std::string clipLabel;
        std::string channel;
        double position;
        float volume;
        bool loop;
        bool paused;
    };

    explicit NullAudio(const Clock& clock) : clock_(clock) {}

    // The stage's null mixer; null when the stage has another (or none).
    static NullAudio* Of(const Stage& stage);

    VoiceId Start(const VoiceStart& voice) override;
    void Stop(VoiceId voice) override;
    void Pause(VoiceId voice) override;
    void Resume(VoiceId voice) override;
    void SetVolume(VoiceId voice, float volume) override;
    void SetLoop(VoiceId voice, bool loop) override;
    void Seek(VoiceId voice, double seconds) override;
    double Position(VoiceId voice) const override;
    VoiceState State(VoiceId voice) const override;

    // Frame step: `seconds` of sound pass for every voice that is not paused.
    void Advance(double seconds);

    const std::vector<AudioEvent>& log() const { return log_; }
    void ClearLog() { log_.clear(); }
    // Voices not yet ended, in start order.
    const std::vector<Voice>& voices() const { return voices_; }

    // Queries on the record. A clip matches by resource path or by name, a channel by object
    // path; an empty filter matches everything.
    std::vector<AudioEvent> Events(AudioEvent::Kind kind, std::string_view clip = {},
                                   std::string_view channel = {}) const;
    size_t StartCount(std::string_view clip = {}, std::string_view channel = {}) const;
    // Was `clip` started on `channel` at this effective volume (within 0.001)?
    bool WasStarted(std::string_view clip, std::string_view channel, float volume) const;
    // Voices sounding now (not paused) on `channel`.
    std::vector<const Voice*> Sounding(std::string_view channel = {}) const;

private:
    Voice* Find(VoiceId id);
    const Voice* Find(VoiceId id) const;
    void Record(AudioEvent::Kind kind, const Voice& v);
    void Forget(VoiceId id);

    const Clock& clock_;
    std::vector<Voice> voices_;
    std::vector<AudioEvent> log_;
    VoiceId nextId_ = 1;
};

// The null mixer on the stage, advanced at the start of every frame, and the decoder that
// reads audio clips' headers.
void InstallNullAudio(Stage& stage);

}  // namespace ts
