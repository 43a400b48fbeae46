/*
 * Runs one music channel as a small state machine and keeps the button's picture in step with it.
 * ChangeBgm only puts a clip in the channel; PlayPanelBgm starts it and records it in lastClip_.
 * PlayOrPause chooses between start, pause and resume from the three flags, while OnFrame watches
 * for a track that has run out.
 */
#include "BgmPanel.h"

#include "content/Resources.h"
#include "reflect/TypeBuilder.h"
#include "render/Sprite.h"
#include "runtime/Log.h"

namespace ts {

const TypeInfo& BgmPanel::StaticType() {
    static const TypeInfo t = TypeBuilder<BgmPanel>("BgmPanel")
                                  .Field("PlayButton", &BgmPanel::PlayButton)
                                  .Field("isPlayBgm", &BgmPanel::isPlayBgm)
                                  .Field("isPausing", &BgmPanel::isPausing)
                                  .Field("haveChanged", &BgmPanel::haveChanged)
                                  .Field("playImage", &BgmPanel::playImage)
                                  .Field("curVol", &BgmPanel::curVol)
                                  .Field("bgmSource", &BgmPanel::bgmSource)
                                  .Field("lastAudioName", &BgmPanel::lastAudioName)
                                  .Op("PlayOrPause", &BgmPanel::PlayOrPause)
                                  .Op("PlayPanelBgm", &BgmPanel::PlayPanelBgm)
                                  .Op("PausePanelBgm", &BgmPanel::PausePanelBgm)
                                  .Op("UnPausePanelBgm", &BgmPanel::UnPausePanelBgm)
                                  .Op("KeepPlayOrPause", &BgmPanel::KeepPlayOrPause)
                                  .Op("SetBgmTime", &BgmPanel::SetBgmTime)
                                  .Build();
    return t;
}
const TypeInfo& BgmPanel::type() const { return StaticType(); }
TS_REGISTER_TYPE(BgmPanel)

void BgmPanel::OnCreate() { instance = this; }

void BgmPanel::OnFirstFrame() {
    isPlayBgm = false;
    if (PlayButton) playImage = PlayButton->GetComponent<Image>();
}

void BgmPanel::OnFrame() {
    // An expired lastClip_ means no track has been started or its clip is gone, so there is no
    // ending to show.
    if (!isPlayBgm || endShown_ || lastClip_.expired() || Sounding()) return;
    ShowButton("Image/UI/Play");  // ended by itself: the state stays, the button offers to play again
    // Set after ShowButton, which clears it; in the other order the picture would be loaded again
    // on every frame.
    endShown_ = true;
}

void BgmPanel::ShowButton(const char* sprite) {
    endShown_ = false;
    if (!playImage) return;
    Resources* r = Resources::Of(stage());
    playImage->sprite = r ? r->Load<Sprite>(sprite) : nullptr;
}

bool BgmPanel::Sounding() const {
    // The channel's clip is tested for null first, because an expired lastClip_ locks to null and
    // would match an empty channel. A clip put in the channel but not started yet differs from
    // lastClip_ and counts as not sounding.
    return bgmSource && bgmSource->clip && bgmSource->clip == lastClip_.lock() && bgmSource->isPlaying();
}

void BgmPanel::ChangeBgm(const std::shared_ptr<AudioClip>& audioClip) {
    if (!bgmSource) return;
    bgmSource->clip = audioClip;
    haveChanged = true;
    // With music off the choice only waits: haveChanged makes the next PlayOrPause start the new
    // track instead of resuming.
    if (isPlayBgm) PlayPanelBgm();
}

void BgmPanel::PlayPanelBgm() {
    if (!bgmSource || !bgmSource->clip) return;
    if (isPlayBgm && Sounding()) return;  // the same track keeps playing where it is
    isPlayBgm = true;
    haveChanged = false;
    bgmSource->Play();
    // Held weakly, so this record does not keep a clip loaded after the channel has moved on to
    // another.
    lastClip_ = bgmSource->clip;
    lastAudioName = bgmSource->clip->name;
    ShowButton("Image/UI/Pause");
}

void BgmPanel::PlayOrPause() {
    // isPlayBgm stays true when a track runs out, so this case must come before the pause branch.
    if (isPlayBgm && !Sounding())
        PlayPanelBgm();  // the track ended by itself: the button plays it again
    else if (isPlayBgm)
        PausePanelBgm();
    else if (!isPausing || haveChanged)
        PlayPanelBgm();
    else
        UnPausePanelBgm();
}

void BgmPanel::PausePanelBgm() {
    isPlayBgm = false;
    isPausing = true;
    if (bgmSource) bgmSource->Pause();
    ShowButton("Image/UI/Play");
}

void BgmPanel::UnPausePanelBgm() {
    if (bgmSource && !bgmSource->isPaused()) {
        // Nothing is held to resume (the track ended before the pause): start it again.
        isPlayBgm = false;
        // With isPlayBgm just cleared, the same-track check in PlayPanelBgm cannot turn this start
        // away.
        PlayPanelBgm();
        return;
    }
    if (bgmSource) bgmSource->UnPause();
    isPlayBgm = true;
    ShowButton("Image/UI/Pause");
}

void BgmPanel::KeepPlayOrPause() {
    if (isPlayBgm && haveChanged) PlayPanelBgm();
}

void BgmPanel::SetBgmTime(float time) {
    if (!bgmSource || !bgmSource->clip || !isPlayBgm) return;
    // Both ends are allowed: a 180-second clip accepts 0 to 180, while 180.5 or -1 leaves the
    // position alone and logs a warning.
    if (time >= 0 && time <= bgmSource->clip->length)
        bgmSource->SetTime(time);
    else
        Log::Warning("指定的时间超出音频长度范围！", this);
}

}  // namespace ts
