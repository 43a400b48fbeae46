/*
 * Runs a two-part weapon, first as the key to a transformation and later as a sword or bow.
 * ToReadyFlarewand sets out the halves and starts their presentation, ReadyInsert brings them
 * together and frees the dragger, and Henshin starts ReadyToArmor, which swaps the hero and adds
 * the arm pieces. In the fighting part isArrow decides which attacks respond, and
 * isLongDragingArrow tells a charged shot from a plain one. Timed steps run as routines, and the
 * hero, card and icons they change belong to the shared Morvane device.
 */
#include "Flarewand.h"

#include "CameraShake.h"
#include "Morvane.h"
#include "SoundManager.h"
#include "VideoManager.h"
#include "anim/Animator.h"
#include "audio/AudioClip.h"
#include "content/AssetField.h"
#include "content/ResourceRoot.h"
#include "content/Resources.h"
#include "core/Stage.h"
#include "reflect/TypeBuilder.h"
#include "runtime/Log.h"
#include "runtime/SequenceClock.h"
#include "tween/Tween.h"
#include "video/VideoClip.h"

namespace ts {

// The two trigger checks list what this class fires on animator and wpnAni, so a new trigger has
// to be added there. The halves' "insert" trigger goes to their own animators and is not covered.
const TypeInfo& Flarewand::StaticType() {
    static const TypeInfo t = TypeBuilder<Flarewand>("Flarewand")
                                  .Field("Ani", &Flarewand::Ani)
                                  .Field("animator", &Flarewand::animator)
                                  .Field("axisConstrainedDragger", &Flarewand::axisConstrainedDragger)
                                  .Field("flare", &Flarewand::flare)
                                  .Field("wand", &Flarewand::wand)
                                  .Field("flarePos1", &Flarewand::flarePos1)
                                  .Field("wandPos1", &Flarewand::wandPos1)
                                  .Field("flarePos2", &Flarewand::flarePos2)
                                  .Field("wandPos2", &Flarewand::wandPos2)
                                  .Field("bgSp", &Flarewand::bgSp)
                                  .Field("xuPre", &Flarewand::xuPre)
                                  .Field("flarewandVesk", &Flarewand::flarewandVesk)
                                  .Field("flarewandLumivar", &Flarewand::flarewandLumivar)
                                  .Field("bgLine", &Flarewand::bgLine)
                                  .Field("wpnAni", &Flarewand::wpnAni)
                                  .Field("dragLine", &Flarewand::dragLine)
                                  .Field("dragLight", &Flarewand::dragLight)
                                  .Field("dragEffect", &Flarewand::dragEffect)
                                  .Field("dragAxis", &Flarewand::dragAxis)
                                  .Field("isLongDragingArrow", &Flarewand::isLongDragingArrow)
                                  .Field("arrowSkillEffect", &Flarewand::arrowSkillEffect)
                                  .Field("arrowStrike", &Flarewand::arrowStrike)
                                  .Field("arrowAttack", &Flarewand::arrowAttack)
                                  .Op("ToReadyFlarewand", &Flarewand::ToReadyFlarewand)
                                  .Op("ReadyInsert", &Flarewand::ReadyInsert)
                                  .Op("Henshin", &Flarewand::Henshin)
                                  .Op("EnableFlarewand", &Flarewand::EnableFlarewand)
                                  .Op("DisableFlarewand", &Flarewand::DisableFlarewand)
                                  .Op("ChangeMode", &Flarewand::ChangeMode)
                                  .Op("SwordAttack", &Flarewand::SwordAttack)
                                  .Op("SwordSkill", &Flarewand::SwordSkill)
                                  .Op("StartDragArrow", &Flarewand::StartDragArrow)
                                  .Op("SetDragEffect", &Flarewand::SetDragEffect)
                                  .Op("PlayXuliAudio", &Flarewand::PlayXuliAudio)
                                  .Op("StartLongDragingArrow", &Flarewand::StartLongDragingArrow)
                                  .Op("ArrowAttack", &Flarewand::ArrowAttack)
                                  .Op("PlayVideo", &Flarewand::PlayVideo)
                                  .Op("VeskVoice", &Flarewand::VeskVoice)
                                  .Op("LumivarVoice", &Flarewand::LumivarVoice)
                                  .Check(FiresTriggers(&Flarewand::animator, "animator", {"app", "start"}))
                                  .Check(FiresTriggers(&Flarewand::wpnAni, "wpnAni", {"sword", "arrow", "swordattack"}))
                                  .Build();
    return t;
}
const TypeInfo& Flarewand::type() const { return StaticType(); }
TS_REGISTER_TYPE(Flarewand)

namespace {
void Shake(float amount, float duration) { CameraShake::instance->Toshake(amount, duration); }
// Hidden and shown again, an effect plays from its start.
void Replay(GameObject& effect) {
    effect.SetActive(false);
    effect.SetActive(true);
}
bool VideoSwitchOn() { return Morvane::instance->toggle->isOn(); }
// Copies the anchor's position and rotation only: the half keeps its parent and its scale.
void PlaceAt(GameObject& half, const Transform& anchor) {
    half.transform().setPosition(anchor.position());
    half.transform().setRotation(anchor.rotation());
}
}  // namespace

void Flarewand::ToReadyFlarewand() {
    Play("Audio/insert");
    Morvane& device = *Morvane::instance;
    // Without a hero the call ends here: the insert sound has played, but the icons and the halves
    // are left as they were.
    if (!device.curChar) return;
    device.CardIcon->SetActive(false);
    PlaceAt(*wand, *wandPos1);
    PlaceAt(*flare, *flarePos1);
    // A Back after the halves were in place left the dragger on: the flare would join them
    // during the presentation, before they are brought together.
    if (axisConstrainedDragger) axisConstrainedDragger->enabled = false;
    StartRoutine(ReadyFlarewand());
    device.enterBaozou->SetActive(false);
    device.exitBaozou->SetActive(false);
}

Routine Flarewand::ReadyFlarewand() {
    Morvane& device = *Morvane::instance;
    // At counts from the start of the routine, so the halves appear at 1 s and their "start"
    // trigger follows at 3 s, two seconds later.
    SequenceClock t(stage().clock());
    device.backIcon->SetActive(false);
    device.removeArmorIcon->SetActive(false);
    co_await t.At(1);

    // Only the sprite is switched off. The card itself stays as curCard, so AbandonTransformation
    // can show it again.
    if (device.curCard && device.curCard->spriteRenderer) device.curCard->spriteRenderer->enabled = false;
    animator->SetTrigger("app");
    Play("Audio/cardapp");
    // Tested again although ToReadyFlarewand did so, because the hero may have gone during the
    // one-second wait.
    if (device.curChar) stage().Destroy(&device.curChar->gameObject());
    device.transform().setPosition({0, 0, 0});
    // The partner is hidden through its anchor and not destroyed; AbandonTransformation brings it
    // back by switching the anchor on.
    device.partnerPos->gameObject().SetActive(false);
    Ani->SetActive(true);
    co_await t.At(3);

    animator->SetTrigger("start");
    Play("Audio/Flarewand/Flarewand");
    co_await t.At(5);
}

void Flarewand::ReadyInsert() {
    Morvane::instance->SetPos2();
    // The target positions are read once, after SetPos2 has run, and stay fixed for the whole
    // move. Reading them earlier could miss a shift that SetPos2 makes.
    Tween::Move(wand->transform(), wandPos2->position(), 0.25f);
    // The completion hangs on the flare's tween alone; the wand's has the same 0.25 s, so both
    // halves are in place when the dragger comes on.
    Tween::Move(flare->transform(), flarePos2->position(), 0.25f).OnComplete([self = Ref<Flarewand>(this)] {
        // A Back during the move has put the presentation away: nothing of it comes back.
        if (self && self->Ani->activeInHierarchy()) self->axisConstrainedDragger->enabled = true;
    });
}

void Flarewand::Henshin() {
    // Joined once: left on, the dragger's next arrival would replace the new hero and start a
    // second armour sequence over the first.
    if (axisConstrainedDragger) axisConstrainedDragger->enabled = false;
    Play("Audio/Flarewand/insertFlarewand");
    // Preloading here gives the video the two seconds that ReadyToArmor waits before playing it.
    if (VideoSwitchOn()) Preload("Xu");
    // Each half animates on its own, and one without an Animator just stays still.
    if (auto* ani = wand->GetComponent<Animator>()) ani->SetTrigger("insert");
    if (auto* ani = flare->GetComponent<Animator>()) ani->SetTrigger("insert");
    Shake(0.1f, 0.1f);
    StartRoutine(ReadyToArmor());
}

Routine Flarewand::ReadyToArmor() {
    Morvane& device = *Morvane::instance;
    SequenceClock t(stage().clock());
    device.CardIcon->SetActive(false);
    co_await t.At(2);

    // ReadyFlarewand normally destroyed the old hero already; this covers one that is still there,
    // before curChar is replaced.
    if (device.curChar) stage().Destroy(&device.curChar->gameObject());
    if (VideoSwitchOn())
        VideoManager::instance->PlayPreloadedVideo();
    else
        Play("Audio/Trans/Xu");
    Ani->SetActive(false);
    // The sprite is set before the background is shown, so the previous picture does not flash up.
    device.henshinbg->sprite = bgSp;
    device.henshinbg->gameObject().SetActive(true);
    bgLine->SetActive(true);
    GameObject* hero = xuPre ? stage().Clone(*xuPre, device.charPos.get()) : nullptr;
    device.curChar = hero ? hero->GetComponent<Character>() : nullptr;
    // Two cases end here: xuPre is empty, or its clone carries no Character. Leaving the routine
    // keeps ArmorActice and the arm pieces from running without a hero.
    if (!device.curChar) {
        Log::Error("Flarewand: xuPre is no hero template: the \"Xu\" transformation ends here", &gameObject());
        AbandonTransformation();
        co_return;
    }
    if (device.curChar->animator) device.curChar->animator->SetTrigger("xu");
    device.curChar->yellowJsq->SetActive(true);
    if (device.curXlineBg) device.curXlineBg->SetActive(false);
    // Called after curChar holds the new hero. The rest of this routine adds only the arm pieces,
    // at 2.5 s and 7.2 s from its start, which is 0.5 s and 5.2 s after the hero appears.
    device.ArmorActice();
    co_await t.At(2.5);

    AttachToArm(flarewandVesk, "flarewandVesk", &Character::rightarmPos);
    co_await t.At(7.2);

    AttachToArm(flarewandLumivar, "flarewandLumivar", &Character::leftarmPos);
}

// The arm is passed as a pointer to member, so one body serves both sides. The hero is fetched
// anew on each call because it may have gone during the wait before it; then nothing is attached.
// A missing piece only logs a warning, and the other arm still gets its own.
void Flarewand::AttachToArm(const Ref<GameObject>& piece, const char* field, Ref<Transform> Character::*arm) {
    Character* hero = Morvane::instance->curChar.get();
    if (!hero) return;
    if (piece)
        stage().Clone(*piece, (hero->*arm).get());
    else
        Log::Warning(std::string("Flarewand: ") + field + " is missing: the arm stays bare", &gameObject());
}

// Without a hero no armour sequence can end the transformation: the stage is put back so that
// the user can go on (Back, or another card) instead of facing a device held in loadingArmor.
void Flarewand::AbandonTransformation() {
    // These lines undo changes made by ReadyFlarewand and ReadyToArmor, so a further change to the
    // stage there may need its counterpart here.
    Morvane& device = *Morvane::instance;
    device.henshinbg->gameObject().SetActive(false);
    bgLine->SetActive(false);
    device.SetPos();
    device.partnerPos->gameObject().SetActive(true);
    if (device.curCard && device.curCard->spriteRenderer) device.curCard->spriteRenderer->enabled = true;
    device.morvaneState = MorvaneState::afterEnter;
    device.backIcon->SetActive(true);
    device.CardIcon->SetActive(true);
}

void Flarewand::EnableFlarewand() {
    // Effects from an earlier shot are switched off first, so the weapon comes up without them.
    arrowAttack->SetActive(false);
    arrowStrike->SetActive(false);
    arrowSkillEffect->SetActive(false);
    Morvane& device = *Morvane::instance;
    device.SetPos3();
    wpnAni->gameObject().SetActive(true);
    // Shown again, the weapon's controller starts over in its sword pose; a wand put away in
    // arrow mode must come back as a bow.
    if (isArrow) wpnAni->SetTrigger("arrow");
    device.removeArmorIcon->SetActive(false);
    Play("Audio/Flarewand/app");
}

void Flarewand::DisableFlarewand() {
    // isArrow is left alone while the weapon is hidden; EnableFlarewand relies on it to bring back
    // the right mode.
    wpnAni->gameObject().SetActive(false);
    Morvane& device = *Morvane::instance;
    device.SetPos();
    device.removeArmorIcon->SetActive(true);
}

void Flarewand::ChangeMode() {
    // No change of mode during a charge: ArrowAttack returns at once outside arrow mode, so the
    // release would never clear isLongDragingArrow and the waiting sound would go on repeating.
    if (isLongDragingArrow) return;
    Play("Audio/Flarewand/change");
    Shake(0.1f, 0.1f);
    wpnAni->SetTrigger(isArrow ? "sword" : "arrow");
    // Both this line and the trigger above read the old mode, so the flip must come last. From
    // sword mode, isArrow is false: "arrow" is fired, the drag axis goes on, and then the flag
    // becomes true.
    dragAxis->enabled = !isArrow;
    isArrow = !isArrow;
}

void Flarewand::SwordAttack() {
    if (isArrow) return;
    Play("Audio/Flarewand/swordattack");
    Shake(0.1f, 0.1f);
    wpnAni->SetTrigger("swordattack");
}

void Flarewand::SwordSkill() {
    if (isArrow) return;
    // Without video the skill is a single sound. With it, a voice line covers the 1.5 s between
    // the preload and the start of the picture.
    if (!VideoSwitchOn()) {
        Play("Audio/Flarewand/swordskill");
        return;
    }
    Play("Audio/Card/Lumivar/v2");
    Preload("SwordSkill");
    Invoke("PlayVideo", 1.5f);
}

void Flarewand::StartDragArrow() {
    if (!isArrow) return;
    Play("Audio/Flarewand/arrowstart");
    SetDragEffect(true);
}

void Flarewand::SetDragEffect(bool flag) {
    // Outside arrow mode neither value of flag changes anything.
    if (!isArrow) return;
    dragEffect->SetActive(flag);
    dragLight->SetActive(flag);
    dragLine->SetActive(flag);
}

void Flarewand::PlayXuliAudio() { Play("Audio/Flarewand/xuli"); }

void Flarewand::StartLongDragingArrow() {
    isLongDragingArrow = true;
    // An earlier waiting loop may still be asleep for up to 2.4 s. A new charge sets the flag
    // again, so without this stop the old loop would wake and sound alongside the new one. It ends
    // the component's other routines too, not just that loop.
    StopAllRoutines();
    StartRoutine(LongDragingArrow());
    Play("Audio/Flarewand/ready");
    Play("Audio/Card/Vesk/v0");
    arrowSkillEffect->SetActive(true);
    // Prepared while the arrow is being held; ArrowAttack plays it on release.
    if (VideoSwitchOn()) Preload("ArrowSkill");
}

Routine Flarewand::LongDragingArrow() {
    SequenceClock t(stage().clock());
    // The first waiting sound comes at 7.642 s, the next at about 10.04 and 12.44 s. The flag is
    // tested after each wait and before the next sound, so a released arrow ends the loop without
    // another one.
    co_await t.At(7.642);
    while (isLongDragingArrow) {
        Play("Audio/Flarewand/wait");
        co_await t.At(t.now() + 2.4);
    }
}

void Flarewand::ArrowAttack() {
    if (!isArrow) return;
    // This has to come before the shot's own sounds, which it would otherwise cut off as well.
    SoundManager::instance->StopSound();  // cuts the charge sounds
    arrowSkillEffect->SetActive(false);
    // A charged shot plays the video preloaded by StartLongDragingArrow, or a sound with the
    // strike effect when video is off. A plain shot has its own sound, effect and weaker shake.
    if (isLongDragingArrow) {
        if (VideoSwitchOn()) {
            PlayVideo();
        } else {
            Play("Audio/Flarewand/arrowskill");
            Replay(*arrowStrike);
            Shake(0.2f, 0.2f);
        }
    } else {
        Play("Audio/Flarewand/arrowattack");
        Replay(*arrowAttack);
        Shake(0.1f, 0.1f);
    }
    // Cleared last because the choice above reads it. This also lets the waiting loop end and
    // allows ChangeMode again.
    isLongDragingArrow = false;
}

void Flarewand::Play(const std::string& path) {
    // The check only reports: a missing clip is still passed on to the sound service.
    ReportIfMissing<AudioClip>(path);
    SoundManager::instance->PlaySound(path, 1);
}

void Flarewand::Preload(const std::string& video) {
    // The folder prefix serves the check alone, as PreloadVideo gets the bare name. It also keeps
    // video entries in checked_ apart from the "Audio/" ones.
    ReportIfMissing<VideoClip>("Video/" + video);
    VideoManager::instance->PreloadVideo(video, false);
}

// The services stay silent about a clip that is not there; the wand names its own clips, so it
// says, once for each, which of them the stage lacks.
template <class Clip>
void Flarewand::ReportIfMissing(const std::string& path) {
    // insert reports false in `second` for a path already in the set, so each path is looked up
    // once and gives at most one warning, however often it is played.
    if (!checked_.insert(path).second) return;
    const Resources* resources = Resources::Of(stage());
    const ResourceRoot* root = resources ? resources->root() : nullptr;
    // With no Resources or no root there is nothing to check against, so no warning is given.
    if (root && !root->Resolve(path, Clip::Extensions()))
        Log::Warning("Flarewand: '" + path + "' not found: that step goes without it", &gameObject());
}

// A method of its own so that SwordSkill can schedule it by name through Invoke; ArrowAttack calls
// it directly.
void Flarewand::PlayVideo() { VideoManager::instance->PlayPreloadedVideo(); }

void Flarewand::VeskVoice() { Play("Audio/Flarewand/vesk"); }
void Flarewand::LumivarVoice() { Play("Audio/Flarewand/lumivar"); }

}  // namespace ts
