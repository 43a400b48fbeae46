#pragma once
#include <cstddef>
#include <memory>
#include <vector>

#include "audio/AudioClip.h"
#include "audio/AudioMixer.h"
#include "core/Component.h"

namespace ts {

class AudioSystem;

// An audio channel on a scene object: its own clip, played from the start, paused, resumed
// and sought, plus one-shots that overlap freely on top of it.
//
// - Volumes: the channel's `volume` (0..1, clamped when used) times a one-shot's scale (0..1).
//   A change of `volume` reaches every voice still sounding, one-shots included, at the latest
//   at the end of the frame; a play started after the change uses it at once.
// - Pause and UnPause hold and release the whole channel; Stop cuts the whole channel.
//   Play restarts the own clip from 0 and releases a pause; one-shots keep sounding.
// - Assigning another `clip` stops the own clip's voice (one-shots go on); `loop` changes
//   apply to the voice that is sounding.
// - `isPlaying` and `time` are about the own clip: a one-shot alone is not "playing".
// - SetTime clamps into [0, clip length]: a negative time seeks to the start, one beyond the
//   end to the end (a looping clip then wraps, any other ends). A channel that is not playing
//   or paused has nothing to seek and ignores it.
// - Without a clip, on an inactive channel, or on a stage without sound, plays are silent;
//   an inactive channel also logs a warning. Deactivating the channel stops it; with
//   `playOnActivate` it plays its clip each time it becomes active.
class AudioSource : public Component {
public:
    const TypeInfo& type() const override;
    static const TypeInfo& StaticType();
    AudioSource() = default;
    ~AudioSource() override;

    std::shared_ptr<AudioClip> clip;
    float volume = 1;
    bool loop = false;
    bool playOnActivate = false;

    void Play();
    void Stop();
    void Pause();
    void UnPause();
    void PlayOneShot(const std::shared_ptr<AudioClip>& oneShot, float volumeScale = 1);

    bool isPlaying() const;
    bool isPaused() const;  // the own clip is held where it was, ready to UnPause
    float time() const;     // seconds into the own clip; 0 when it is not playing or paused
    void SetTime(float seconds);

protected:
    void OnActivate() override;
    void OnDeactivate() override;

private:
    friend class AudioSystem;
    struct OneShot {
        VoiceId voice;
        float scale;
    };
    static constexpr size_t kNotLive = size_t(-1);

    bool CanStart();
    VoiceId Start(const std::shared_ptr<AudioClip>& c, float scale, bool loops);
    bool OwnVoiceCurrent() const;
    void Reconcile();  // hands field changes to the voices
    void Sync();       // Reconcile, then forget ended voices
    void Cut();
    float Effective(float scale) const;

    AudioSystem* system_ = nullptr;  // while it has voices
    size_t liveSlot_ = kNotLive;
    VoiceId own_ = 0;
    std::shared_ptr<const AudioClip> ownClip_;
    std::vector<OneShot> oneShots_;
    float appliedVolume_ = 1;
    bool appliedLoop_ = false;
};

}  // namespace ts
