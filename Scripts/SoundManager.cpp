/*
 * Plays sound effects and background music on two separately held audio sources. Effects are
 * loaded synchronously through a cache keyed by path and played as one-shots; music is loaded
 * asynchronously by a routine that starts it once the clip has arrived. OnCreate has to run before
 * any effect is played, because it finds the effects source and publishes the shared instance.
 */
#include "SoundManager.h"

#include "content/Resources.h"
#include "core/Stage.h"
#include "reflect/TypeBuilder.h"
#include "runtime/Log.h"

namespace ts {

const TypeInfo& SoundManager::StaticType() {
    // PlaySound and PlayBGM are bound through lambdas that fix the volume at 1, so a caller by op
    // passes just a name.
    static const TypeInfo t = TypeBuilder<SoundManager>("SoundManager")
                                  .Field("audioSourceBgm", &SoundManager::audioSourceBgm)
                                  .Op(
                                      "PlaySound", +[](SoundManager& s, std::string path) { s.PlaySound(path, 1); })
                                  .Op("StopSound", &SoundManager::StopSound)
                                  .Op(
                                      "PlayBGM", +[](SoundManager& s, std::string name) { s.PlayBGM(name, 1); })
                                  .Op("StopBGM", &SoundManager::StopBGM)
                                  .Op("PauseAudio", &SoundManager::PauseAudio)
                                  .Op("UnPause", &SoundManager::UnPause)
                                  .Op("ChangeVolume", &SoundManager::ChangeVolume)
                                  .Build();
    return t;
}
const TypeInfo& SoundManager::type() const { return StaticType(); }
TS_REGISTER_TYPE(SoundManager)

void SoundManager::OnCreate() {
    instance = this;
    audioSource = GetComponent<AudioSource>();
    dictAudio.clear();
}

std::shared_ptr<AudioClip> SoundManager::LoadAudio(std::string_view path) {
    Resources* r = Resources::Of(stage());
    return r ? r->Load<AudioClip>(path) : nullptr;
}

std::shared_ptr<AudioClip> SoundManager::GetAudio(std::string_view path) {
    auto it = dictAudio.find(path);
    // A failed load is stored too, as a null clip, so a missing path is not tried again until
    // OnCreate clears the cache.
    if (it == dictAudio.end()) it = dictAudio.emplace(std::string(path), LoadAudio(path)).first;
    return it->second;
}

float SoundManager::GetAudioLength(std::string_view path) {
    auto clip = GetAudio(path);
    // A clip that could not be loaded counts as zero seconds long.
    return clip ? clip->length : 0.f;
}

void SoundManager::PlaySound(std::string_view path, float volume) { PlaySound(GetAudio(path), volume); }

void SoundManager::PlaySound(const std::shared_ptr<AudioClip>& audioClip, float volume) {
    audioSource->PlayOneShot(audioClip, volume);
    // Holds the length of the clip requested last, or 0 when there was none.
    curLength = audioClip ? audioClip->length : 0.f;
}

void SoundManager::StopSound() { audioSource->Stop(); }

void SoundManager::PlayBGM(const std::string& name, float volume) { StartRoutine(LoadAndPlayBGM(name, volume)); }

// The name is taken by value because the routine goes on over later frames, when the caller's
// string may be gone.
Routine SoundManager::LoadAndPlayBGM(std::string name, float volume) {
    // The old music is cut at once, so there is silence while the new clip loads, and it stays
    // silent if loading fails.
    audioSourceBgm->Stop();
    std::shared_ptr<AudioClip> clip;
    if (Resources* r = Resources::Of(stage())) {
        // The routine looks at the request once per frame, so the game keeps running meanwhile.
        auto request = r->LoadAsync<AudioClip>(name);
        while (!request->done) co_await NextFrame();
        clip = request->asset;
    }
    if (clip) {
        audioSourceBgm->clip = clip;
        audioSourceBgm->volume = volume;
        audioSourceBgm->Play();
    } else {
        Log::Error("Failed to load audio: " + name);
    }
}

void SoundManager::StopBGM() { audioSourceBgm->Stop(); }
void SoundManager::PauseAudio() { audioSourceBgm->Pause(); }
void SoundManager::UnPause() { audioSourceBgm->UnPause(); }
// Acts on the effects source; the music's volume is set by each PlayBGM.
void SoundManager::ChangeVolume(float volume) { audioSource->volume = volume; }

}  // namespace ts
