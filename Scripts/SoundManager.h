#pragma once
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "audio/AudioSource.h"
#include "core/Component.h"
#include "runtime/Routine.h"

namespace ts {

// The one place effects are played from: effect clips by resource path, loaded once and
// cached (missing ones too), overlapping on the effects channel; background music loaded
// asynchronously onto its own channel.
class SoundManager : public Component {
public:
    const TypeInfo& type() const override;
    static const TypeInfo& StaticType();

    inline static Ref<SoundManager> instance;

    Ref<AudioSource> audioSource;     // effects: the first channel on this object, taken when created
    Ref<AudioSource> audioSourceBgm;  // music: set at design time
    float curLength = 0;              // seconds; the clip most recently started by PlaySound
    // Looked up by view: a play by a literal path builds no string.
    std::map<std::string, std::shared_ptr<AudioClip>, std::less<>> dictAudio;

    void PlaySound(std::string_view path, float volume);
    void PlaySound(const std::shared_ptr<AudioClip>& audioClip, float volume);
    void StopSound();
    void PlayBGM(const std::string& name, float volume);
    void StopBGM();
    void PauseAudio();
    void UnPause();
    void ChangeVolume(float volume);
    float GetAudioLength(std::string_view path);
    std::shared_ptr<AudioClip> GetAudio(std::string_view path);
    std::shared_ptr<AudioClip> LoadAudio(std::string_view path);

protected:
    void OnCreate() override;

private:
    Routine LoadAndPlayBGM(std::string name, float volume);
};

}  // namespace ts
