/*
 * Runs the blade from the transformation to its skills and holds the slide and charge state that
 * TbButton updates. ReadyXtb shows the blade, PressButton opens the swipe phase through
 * ReadyDragX, and the second accepted swipe in DragX starts Henshin, which replaces the character
 * and at its end sets isHenshin. From then on PressButton spends the charges in cnt on a skill or,
 * with none, makes a plain slash. A switch on the device decides whether the transformation and
 * the skills use videos. StopForBack cancels what is waiting and resets the state.
 */
#include "Xtb.h"

#include "CameraShake.h"
#include "Morvane.h"
#include "SoundManager.h"
#include "VideoManager.h"
#include "anim/Animator.h"
#include "content/AssetField.h"
#include "core/Stage.h"
#include "reflect/TypeBuilder.h"
#include "runtime/Log.h"

namespace ts {

const TypeInfo& Xtb::StaticType() {
    static const TypeInfo t = TypeBuilder<Xtb>("Xtb")
                                  .Field("audioClipsV", &Xtb::audioClipsV)
                                  .Field("vIndex", &Xtb::vIndex)
                                  .Field("curIndex", &Xtb::curIndex)
                                  .Field("isFirst", &Xtb::isFirst)
                                  .Field("lightAreaSr", &Xtb::lightAreaSr)
                                  .Field("buttonAni", &Xtb::buttonAni)
                                  .Field("ani", &Xtb::ani)
                                  .Field("isOpen", &Xtb::isOpen)
                                  .Field("flag", &Xtb::flag)
                                  .Field("slashAni", &Xtb::slashAni)
                                  .Field("img", &Xtb::img)
                                  .Field("dragXRight", &Xtb::dragXRight)
                                  .Field("dragXLeft", &Xtb::dragXLeft)
                                  .Field("isHenshin", &Xtb::isHenshin)
                                  .Field("dragXcnt", &Xtb::dragXcnt)
                                  .Field("SurgeXPre", &Xtb::SurgeXPre)
                                  .Field("DragXarea", &Xtb::DragXarea)
                                  .Field("canDrag", &Xtb::canDrag)
                                  .Field("videoClip", &Xtb::videoClip)
                                  .Field("cnt", &Xtb::cnt)
                                  .Field("bgSp", &Xtb::bgSp)
                                  .Field("tip", &Xtb::tip)
                                  .Op("ReadyXtb", &Xtb::ReadyXtb)
                                  .Op("PressButton", &Xtb::PressButton)
                                  .Op("DragX", &Xtb::DragX)
                                  .Op("SetCanDrag", &Xtb::SetCanDrag)
                                  .Op("ShowTip", &Xtb::ShowTip)
                                  .Op("EnableXtb", &Xtb::EnableXtb)
                                  .Op("StartEnableXtb", &Xtb::StartEnableXtb)
                                  .Op("DisableXtb", &Xtb::DisableXtb)
                                  .Op("PressButton2", &Xtb::PressButton2)
                                  .Op("DragArea", &Xtb::DragArea)
                                  .Op("PlayDollVoice", &Xtb::PlayDollVoice)
                                  .Check(FiresTriggers(&Xtb::buttonAni, "buttonAni", {"press"}))
                                  .Check(FiresTriggers(&Xtb::ani, "ani", {"open", "close"}))
                                  .Check(FiresTriggers(&Xtb::slashAni, "slashAni", {"s1", "s2"}))
                                  .Build();
    return t;
}
const TypeInfo& Xtb::type() const { return StaticType(); }
TS_REGISTER_TYPE(Xtb)

namespace {
void Sound(const std::string& path) { SoundManager::instance->PlaySound(path, 1); }
void Shake() { CameraShake::instance->Toshake(0.1f, 0.1f); }
void Show(const Ref<GameObject>& go, bool on) {
    if (go) go->SetActive(on);
}
void Fire(const Ref<Animator>& ani, const char* trigger) {
    if (ani) ani->SetTrigger(trigger);
}
bool VideoSwitchOn() { return Morvane::instance->toggle->isOn(); }
}  // namespace

void Xtb::SetLight(std::string_view parameter, float value) {
    if (lightAreaSr) lightAreaSr->material().SetFloat(parameter, value);
}

// Switches the same two hit-testers that VideoManager uses, but leaves its skip image alone.
void Xtb::BlockInput(bool blocked) {
    VideoManager& video = *VideoManager::instance;
    video.graphicRaycaster->enabled = !blocked;
    video.physics2DRaycaster->enabled = !blocked;
}

void Xtb::ReadyXtb() {
    Morvane& device = *Morvane::instance;
    if (device.morvaneState == MorvaneState::beforeEnter) return;
    if (device.curChar) stage().Destroy(&device.curChar->gameObject());
    if (device.curCard) stage().Destroy(&device.curCard->gameObject());
    for (const Ref<GameObject>* icon :
         {&device.enterBaozou, &device.exitBaozou, &device.removeArmorIcon, &device.CardIcon, &device.backIcon})
        Show(*icon, false);
    device.partnerPos->gameObject().SetActive(false);
    device.SetPos2();
    // With this false, the next PressButton opens the swipe phase instead of attacking.
    isHenshin = false;
    Show(img, true);
    // TbButton sets this same fade step by step as a slide moves along the blade.
    SetLight(kFadeAmount, kDark);
}

void Xtb::PressButton() {
    // The swipe phase is on its way: a second press would open it twice.
    if (!isHenshin && IsRoutineRunning(readyDragX_)) return;
    Fire(buttonAni, "press");
    if (!isHenshin) {
        Sound("Audio/Xtb/tbbutton");
        readyDragX_ = StartRoutine(ReadyDragX());
    } else if (cnt != 0) {
        Sound("Audio/Xtb/tbbutton");
        // One charge gives skill 1 and two give skill 2. Three or more give skill 4 with the blade
        // open and skill 3 with it closed.
        const char* skill = cnt == 1 ? "XcySkill1" : cnt == 2 ? "XcySkill2" : isOpen ? "XcySkill4" : "XcySkill3";
        StartRoutine(PlaySkill(skill));
        // The charges are spent at once, not when the skill shows, so a further press during its
        // wait is a plain slash.
        cnt = 0;
    } else {
        Sound("Audio/Xtb/attack");
        Fire(slashAni, flag ? "s2" : "s1");
        // Successive slashes alternate between the two triggers.
        flag = !flag;
    }
    Shake();
}

Routine Xtb::ReadyDragX() {
    co_await Seconds(1);
    Show(img, false);
    Sound("Audio/Xtb/ikz");
    Show(DragXarea, true);
    dragXcnt = 0;
    cnt = 0;
    // The tip appears only if no swipe is accepted within five seconds, since DragX cancels this
    // call.
    Invoke("ShowTip", 5);
}

void Xtb::ShowTip() { Show(tip, true); }

void Xtb::DragX() {
    if (!canDrag) return;
    // Swipes reported within half a second of an accepted one are dropped, until SetCanDrag runs.
    canDrag = false;
    ++dragXcnt;
    Invoke("SetCanDrag", 0.5f);
    CancelInvoke("ShowTip");
    Show(tip, false);
    // The first swipe brings in the right side, the second the left side and the transformation.
    // Later ones only hide the tip.
    if (dragXcnt == 1) {
        Sound("Audio/Xtb/surge");
        Fire(dragXRight, "app");
        Shake();
    } else if (dragXcnt == 2) {
        Fire(dragXLeft, "app");
        Shake();
        StartRoutine(Henshin());
        if (VideoSwitchOn()) {
            Sound("Audio/Xtb/SurgeXshort");
            // Prepared without playing: Henshin starts it after its one-second wait.
            VideoManager::instance->PreloadVideo(videoClip, false);
        } else {
            Sound("Audio/Xtb/SurgeX");
        }
    }
}

void Xtb::SetCanDrag() { canDrag = true; }

// Timed from the second swipe: the character is replaced at 1 second, the swipe area goes at 3,
// and the device comes back at 10 (1 + 2 + 7).
Routine Xtb::Henshin() {
    Morvane& device = *Morvane::instance;
    Show(device.CardIcon, false);
    co_await Seconds(1);

    if (VideoSwitchOn()) VideoManager::instance->PlayPreloadedVideo();
    Fire(dragXRight, "disapp");
    Fire(dragXLeft, "disapp");
    // The old character has to go before curChar is assigned below, as it is reached through that
    // reference.
    if (device.curChar) {
        stage().Destroy(&device.curChar->gameObject());
        Show(device.removeArmorIcon, false);
    }
    if (SurgeXPre) {
        GameObject* hero = stage().Clone(*SurgeXPre, device.charPos.get());
        device.curChar = hero->GetComponent<Character>();
        if (device.curChar) Fire(device.curChar->animator, "app");
    } else {  // the stage still comes back to the device, without a hero
        Log::Warning("Xtb: no template for the blade form (SurgeXPre): no hero comes", this);
    }
    co_await Seconds(2);

    Show(DragXarea, false);
    co_await Seconds(7);

    // Set only at the end, so PressButton2 does nothing while the transformation is still running.
    isHenshin = true;
    device.SetPos();
    device.henshinbg->gameObject().SetActive(false);
    device.SetCurXLineBg(device.xlineRainbowbg);
    device.partnerPos->gameObject().SetActive(true);
    Show(device.xDollIcon, true);
    Show(device.tbIcon, true);
    device.morvaneState = MorvaneState::afterHenshin;
    Show(device.CardIcon, true);
    Show(device.backIcon, true);
}

// Takes the blade up in two steps: input stays off for one second, until StartEnableXtb turns it
// on again and shows the blade.
void Xtb::EnableXtb() {
    Morvane& device = *Morvane::instance;
    if (device.morvaneState == MorvaneState::loadingArmor) return;
    Sound("Audio/Xtb/taketb0");
    BlockInput(true);
    if (device.curChar) Fire(device.curChar->animator, "taketb");
    Show(device.CardIcon, false);
    device.SetCurXLineBg(device.xlineRainbowbg);
    // Called by name, which lets StopForBack ask whether it is still waiting.
    Invoke("StartEnableXtb", 1);
}

void Xtb::StartEnableXtb() {
    Shake();
    BlockInput(false);
    Sound("Audio/Xtb/TakeTb");
    Morvane::instance->SetPos3();
    Show(img, true);
    SetLight(kFadeAmount, kDark);
    // The blade comes up with no charges, whatever was left from before.
    cnt = 0;
}

void Xtb::DisableXtb() {
    Show(img, false);
    Morvane::instance->SetPos();
    Show(Morvane::instance->CardIcon, true);
}

void Xtb::PressButton2() {
    if (!isHenshin) return;
    if (isOpen) {
        Fire(ani, "close");
        Sound("Audio/Xtb/close");
    } else {
        Fire(ani, "open");
        Sound("Audio/Xtb/open");
        // Opening with three or more charges releases skill 4 at once, the skill PressButton picks
        // for a blade already open. With fewer, the charges are kept.
        if (cnt >= 3) {
            StartRoutine(PlaySkill("XcySkill4"));
            cnt = 0;
        }
    }
    isOpen = !isOpen;
    Shake();
}

void Xtb::DragArea() { Sound("Audio/Xtb/Slide"); }

// The name is taken by value because the routine runs on after the caller's string may be gone.
Routine Xtb::PlaySkill(std::string names) {
    if (VideoSwitchOn()) {
        VideoManager::instance->PreloadVideo(names, false);
        // Skill 1 has its short sound at 0.3 seconds and its video at 0.9 (0.3 + 0.6); the other
        // videos start at 0.6.
        if (names == "XcySkill1") {
            co_await Seconds(0.3);
            Sound("Audio/Xtb/XcySkill1Short");
        }
        co_await Seconds(0.6);
        VideoManager::instance->PlayPreloadedVideo();
    } else {
        co_await Seconds(0.5);
        // Without videos the sound is found by the skill's name: "XcySkill2" plays
        // "Audio/Xtb/XcySkill2".
        Sound("Audio/Xtb/" + names);
    }
}

// The blade passes its own list and index, so its place in the lines is separate from that of
// other speakers.
void Xtb::PlayDollVoice() { Tip::instance->Speak(audioClipsV, vIndex); }

void Xtb::StopForBack() {
    StopAllRoutines();
    // Asked before CancelInvoke, after which the answer would be false.
    const bool takingUp = IsInvoking("StartEnableXtb");
    CancelInvoke();
    // The cancelled StartEnableXtb was the call that would have turned input on again. In other
    // cases the hit-testers are left as they are.
    if (takingUp) BlockInput(false);
    // SetCanDrag may be among the cancelled calls, and swipes would then stay refused.
    canDrag = true;
    Show(img, false);
    Show(DragXarea, false);
    Show(tip, false);
    isHenshin = false;
    isOpen = false;  // the opening part comes back closed when the blade is next shown
    cnt = curIndex = dragXcnt = 0;
}

}  // namespace ts
