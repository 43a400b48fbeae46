/*
 * Runs a doll through its touch and the transformation it starts. A touch is accepted in one
 * state, after which tweens carry the doll to its place and turn its dragger on. ToHenshin then
 * takes one of three routes: a timed coroutine, a power-up or the summoning of a partner, the last
 * two finishing through delayed calls by name. The routes share the Morvane device, which holds
 * the current doll, card and partner, and whose toggle decides between video with a short sound
 * and the longer sound alone.
 */
#include "Doll.h"

#include "CameraShake.h"
#include "LightningLines.h"
#include "Morvane.h"
#include "SoundManager.h"
#include "VideoManager.h"
#include "Xtb.h"
#include "anim/Animator.h"
#include "content/AssetField.h"
#include "core/Stage.h"
#include "reflect/TypeBuilder.h"
#include "system/Haptics.h"
#include "runtime/SequenceClock.h"
#include "tween/Tween.h"

namespace ts {

const TypeInfo& Doll::StaticType() {
    // Built once, on the first call. The names ToHenshin passes to Invoke match Op entries here,
    // and the trigger list names what this class fires on its own animator, so a renamed method or
    // new trigger has to be changed in both places.
    static const TypeInfo t = TypeBuilder<Doll>("Doll")
                                  .Field("audioClipsV", &Doll::audioClipsV)
                                  .Field("vIndex", &Doll::vIndex)
                                  .Field("animator", &Doll::animator)
                                  .Field("zfx1", &Doll::zfx1)
                                  .Field("zfx2", &Doll::zfx2)
                                  .Field("dollState", &Doll::dollState)
                                  .Field("axisConstrainedDragger", &Doll::axisConstrainedDragger)
                                  .Field("relAudio", &Doll::relAudio)
                                  .Field("relshortAudio", &Doll::relshortAudio)
                                  .Field("relVideo", &Doll::relVideo)
                                  .Field("isHenshin", &Doll::isHenshin)
                                  .Field("isEx", &Doll::isEx)
                                  .Field("targetChar", &Doll::targetChar)
                                  .Op("SetReadyTouch", &Doll::SetReadyTouch)
                                  .Op("TouchDoll", &Doll::TouchDoll)
                                  .Op("ToHenshin", &Doll::ToHenshin)
                                  .Op("SetDisapp", &Doll::SetDisapp)
                                  .Op("InitChar", &Doll::InitChar)
                                  .Op("PlayDollVoice", &Doll::PlayDollVoice)
                                  .Check(FiresTriggers(&Doll::animator, "animator", {"touch", "disapp"}))
                                  .Build();
    return t;
}
const TypeInfo& Doll::type() const { return StaticType(); }
TS_REGISTER_TYPE(Doll)

namespace {
void Sound(const char* path) { SoundManager::instance->PlaySound(path, 1); }
void Sound(const std::shared_ptr<AudioClip>& clip) { SoundManager::instance->PlaySound(clip, 1); }
void Shake(float amount, float duration) { CameraShake::instance->Toshake(amount, duration); }
// Hiding first makes an object that is already shown go through activation again, so the effect
// can be replayed for each burst.
void Restart(GameObject& go) {
    go.SetActive(false);
    go.SetActive(true);
}
bool VideoSwitchOn() { return Morvane::instance->toggle->isOn(); }
}  // namespace

void Doll::OnFirstFrame() { Morvane::instance->curDoll = this; }

void Doll::SetReadyTouch() { dollState = DollState::readyTouch; }

void Doll::TouchDoll() {
    // A second touch during or after the move is ignored, since the state has already left
    // readyTouch; SetReadyTouch opens it again.
    if (dollState != DollState::readyTouch) return;
    dollState = DollState::afterTouch;
    float delay = 0;  // seconds before the doll moves into place
    if (isHenshin) {
        zfx1->SetActive(false);
        zfx2->SetActive(true);
        Sound("Audio/Morvane/touchdoll");
        Shake(0.05f, 0.05f);
        animator->SetTrigger("touch");
        delay = 0.5f;
    } else {
        Sound(isEx ? "Audio/Morvane/touchdoll" : "Audio/take1");
    }
    // Both tweens share delay and length, so the scale's completion also marks the end of the
    // move: 0.75 s after the touch for the X doll, 0.25 s for the others.
    Tween::LocalMove(transform(), {-1.12f, 6.6f, 0}, 0.25f).SetDelay(delay);
    // The doll may be destroyed before the tween completes, hence the captured Ref and its test.
    Tween::Scale(transform(), {0.85f, 0.85f, 0.85f}, 0.25f).SetDelay(delay).OnComplete([self = Ref<Doll>(this)] {
        if (!self) return;
        self->dollState = DollState::readyMove;
        self->axisConstrainedDragger->enabled = true;
    });
}

void Doll::ToHenshin() {
    Morvane& device = *Morvane::instance;
    // isHenshin is tested first, so a doll with both flags set transforms the hero.
    if (isHenshin) {
        StartRoutine(Henshin());
    } else if (isEx) {
        Sound("Audio/Xtb/PowerUp");
        Shake(0.1f, 0.1f);
        device.SthEx();
        Invoke("SetDisapp", 1.0f);
    } else {
        device.rel->SetActive(true);
        if (VideoSwitchOn()) {
            VideoManager::instance->PreloadVideo(relVideo, false);
            Sound(relshortAudio);
        } else {
            Sound(relAudio);
        }
        // The card is optional: without one, or without its animator, the summoning goes on.
        if (device.curCard && device.curCard->animator) device.curCard->animator->SetTrigger("rel");
        Shake(0.1f, 0.1f);
        // Same delay for both calls, so the doll vanishes as its partner arrives.
        Invoke("SetDisapp", 2.335f);
        Invoke("InitChar", 2.335f);
    }
}

Routine Doll::Henshin() {
    Morvane& device = *Morvane::instance;
    SequenceClock t(stage().clock());
    axisConstrainedDragger->enabled = false;
    if (VideoSwitchOn()) {
        VideoManager::instance->PreloadVideo("X", false);
        Sound("Audio/Xshort");
    } else {
        Sound("Audio/X");
    }
    Shake(0.05f, 0.05f);
    device.sthAni->SetTrigger("sth");
    co_await t.At(2.0);
    Restart(device.lightningLines->gameObject());
    // Bursts come at about 2.0, 2.5 and 3.0 s; the wait after the last puts "disapp" at about 3.5
    // s.
    for (int burst = 0; burst < 3; ++burst) {
        device.lightningLines->Regenerate();
        device.lightningLines->Play();
        Shake(0.05f, 0.05f);
        Restart(*device.burst);
        co_await t.At(t.now() + 0.5);
    }
    animator->SetTrigger("disapp");
    // Counted from the start of the sequence, not from the last burst, so the preloaded video
    // starts at 6.25 s.
    co_await t.At(6.25);
    if (VideoSwitchOn()) VideoManager::instance->PlayPreloadedVideo();
}

void Doll::SetDisapp() {
    animator->SetTrigger("disapp");
    // The power-up ends by readying the blade, whose X brings the powered-up form.
    if (isEx && Xtb::instance) Xtb::instance->ReadyXtb();
}

void Doll::InitChar() {
    Morvane& device = *Morvane::instance;
    if (VideoSwitchOn()) VideoManager::instance->PlayPreloadedVideo();
    // The old partner goes before the new one is cloned to the same anchor, leaving one at a time.
    if (device.curPartner) stage().Destroy(device.curPartner.get());
    GameObject* partner = stage().Clone(*targetChar, device.partnerPos.get());
    device.curPartner = partner;
    if (auto* ani = partner->GetComponent<Animator>()) ani->SetTrigger("app");
    Haptics::Arrival(stage());
    device.removeRelIcon->SetActive(true);
}

void Doll::PlayDollVoice() { Tip::instance->Speak(audioClipsV, vIndex); }

}  // namespace ts
