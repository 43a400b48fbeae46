#pragma once
#include <memory>
#include <string>

#include "audio/AudioSource.h"
#include "core/Component.h"
#include "ui/Image.h"

namespace ts {

// The background-music panel: one channel of its own, tracks chosen by the entries
// (SetAudioName), and a play/pause button whose picture shows the action it offers.
//
// Differences from the plain state machine, so the panel never lies about what is heard:
// a track that ended by itself (no loop) counts as not sounding, so the button and choosing
// the same track start it again, and the button shows the play picture from then on; the
// current track is told apart by the clip itself, not by its name (two folders may hold
// tracks of one name).
class BgmPanel : public Component {
public:
    const TypeInfo& type() const override;
    static const TypeInfo& StaticType();

    inline static Ref<BgmPanel> instance;

    Ref<GameObject> PlayButton;
    bool isPlayBgm = false;    // music plays (false before the first start and while paused)
    bool isPausing = false;    // paused at least once; never set back
    bool haveChanged = false;  // a track was chosen and not started since
    Ref<Image> playImage;      // PlayButton's image, taken before the first frame
    float curVol = 0;
    Ref<AudioSource> bgmSource;
    std::string lastAudioName;

    void ChangeBgm(const std::shared_ptr<AudioClip>& audioClip);
    void PlayOrPause();
    void PlayPanelBgm();
    void PausePanelBgm();
    void UnPausePanelBgm();
    void KeepPlayOrPause();
    void SetBgmTime(float time);  // seconds

protected:
    void OnCreate() override;
    void OnFirstFrame() override;
    void OnFrame() override;

private:
    bool Sounding() const;  // the channel really plays the track last started
    void ShowButton(const char* sprite);

    std::weak_ptr<AudioClip> lastClip_;
    bool endShown_ = false;  // the track ended by itself and the button says so
};

}  // namespace ts
