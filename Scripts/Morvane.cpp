/*
 * Runs the stage from a closed device to an armoured hero, with morvaneState marking how far it
 * has got. Opening the device brings a doll, CloneHero supplies curChar, and ArmorActice then
 * starts a timed routine that follows the current card's times and starts a further routine for
 * each armour piece. These routines share curChar, curCard and curXlineBg through the members, so
 * a change made while one waits is seen when it wakes. Back undoes all this from any point: it
 * stops routines, cancels delayed calls, restores the start layout and destroys hero, card and
 * doll.
 */
#include "Morvane.h"

#include "CameraShake.h"
#include "Flarewand.h"
#include "HybridArmor.h"
#include "LightningLines.h"
#include "SoundManager.h"
#include "VideoManager.h"
#include "Xtb.h"
#include "anim/Animator.h"
#include "core/Application.h"
#include "core/Stage.h"
#include "reflect/TypeBuilder.h"
#include "runtime/Log.h"
#include "runtime/SequenceClock.h"
#include "system/Haptics.h"

namespace ts {

// Both are world positions, since ShowLayout hands them to setPosition; startHero, by contrast, is
// local to the parent of charPos.
const RecordInfo& StageLayout::Record() {
    static const RecordInfo r =
        RecordBuilder<StageLayout>("StageLayout").Field("device", &StageLayout::device).Field("hero", &StageLayout::hero).Build();
    return r;
}

// SetXbg, HuiFu and SetMaxLight are also given as strings to Invoke and CancelInvoke below, and
// the trigger names in the checks recur in SetTrigger calls, so a rename has to reach both places.
const TypeInfo& Morvane::StaticType() {
    static const TypeInfo t = TypeBuilder<Morvane>("Morvane")
                                  .Field("morvaneState", &Morvane::morvaneState)
                                  .Field("topAni", &Morvane::topAni)
                                  .Field("mainAni", &Morvane::mainAni)
                                  .Field("sthAni", &Morvane::sthAni)
                                  .Field("sthExAni", &Morvane::sthExAni)
                                  .Field("isOpen", &Morvane::isOpen)
                                  .Field("openEffect", &Morvane::openEffect)
                                  .Field("XdollPre", &Morvane::XdollPre)
                                  .Field("XcydollPre", &Morvane::XcydollPre)
                                  .Field("dollPos", &Morvane::dollPos)
                                  .Field("lightningLines", &Morvane::lightningLines)
                                  .Field("burst", &Morvane::burst)
                                  .Field("xbg", &Morvane::xbg)
                                  .Field("xlinebg", &Morvane::xlinebg)
                                  .Field("xlineRainbowbg", &Morvane::xlineRainbowbg)
                                  .Field("xlineRainbowGoldbg", &Morvane::xlineRainbowGoldbg)
                                  .Field("xlineYellowbg", &Morvane::xlineYellowbg)
                                  .Field("xlinePurplebg", &Morvane::xlinePurplebg)
                                  .Field("baozouline", &Morvane::baozouline)
                                  .Field("curXlineBg", &Morvane::curXlineBg)
                                  .Field("henshinbg", &Morvane::henshinbg)
                                  .Field("curChar", &Morvane::curChar)
                                  .Field("curPartner", &Morvane::curPartner)
                                  .Field("curCard", &Morvane::curCard)
                                  .Field("curDoll", &Morvane::curDoll)
                                  .Field("xPre", &Morvane::xPre)
                                  .Field("charPos", &Morvane::charPos)
                                  .Field("partnerPos", &Morvane::partnerPos)
                                  .Field("charEffectPos", &Morvane::charEffectPos)
                                  .Field("multiCharEffectPos", &Morvane::multiCharEffectPos)
                                  .Field("backLight", &Morvane::backLight)
                                  .Field("toggle", &Morvane::toggle)
                                  .Field("line1", &Morvane::line1)
                                  .Field("line2", &Morvane::line2)
                                  .Field("cardPos", &Morvane::cardPos)
                                  .Field("yellowInsertLight", &Morvane::yellowInsertLight)
                                  .Field("offArmorEffect", &Morvane::offArmorEffect)
                                  .Field("rel", &Morvane::rel)
                                  .Field("backIcon", &Morvane::backIcon)
                                  .Field("xDollIcon", &Morvane::xDollIcon)
                                  .Field("xCyDollIcon", &Morvane::xCyDollIcon)
                                  .Field("tbIcon", &Morvane::tbIcon)
                                  .Field("fwIcon", &Morvane::fwIcon)
                                  .Field("removeArmorIcon", &Morvane::removeArmorIcon)
                                  .Field("removeRelIcon", &Morvane::removeRelIcon)
                                  .Field("CardIcon", &Morvane::CardIcon)
                                  .Field("hybrid25Cards", &Morvane::hybrid25Cards)
                                  .Field("MaxLight", &Morvane::MaxLight)
                                  .Field("yzz", &Morvane::yzz)
                                  .Field("enterBaozou", &Morvane::enterBaozou)
                                  .Field("exitBaozou", &Morvane::exitBaozou)
                                  .Field("ZdunVsAlw", &Morvane::ZdunVsAlw)
                                  .Field("bgMeta", &Morvane::bgMeta)
                                  .Op("PressTop", &Morvane::PressTop)
                                  .Op("OpenAnClose", &Morvane::OpenAnClose)
                                  .Op("SetXbg", &Morvane::SetXbg)
                                  .Op("InitChar", &Morvane::InitChar)
                                  .Op("BackXChar", &Morvane::BackXChar)
                                  .Op("InitXcyDoll", &Morvane::InitXcyDoll)
                                  .Op("Back", &Morvane::Back)
                                  .Op("RemoveArmor", &Morvane::RemoveArmor)
                                  .Op("RemoveRel", &Morvane::RemoveRel)
                                  .Op("SthEx", &Morvane::SthEx)
                                  .Op("EnterBaoZou", &Morvane::EnterBaoZou)
                                  .Op("ExitBaoZou", &Morvane::ExitBaoZou)
                                  .Op("HuiFu", &Morvane::HuiFu)
                                  .Op("SetCurXLineBg", &Morvane::SetCurXLineBg)
                                  .Field("deviceAndHero", &Morvane::deviceAndHero)
                                  .Field("startDevice", &Morvane::startDevice)
                                  .Field("startHero", &Morvane::startHero)
                                  .Op("SetPos", &Morvane::SetPos)
                                  .Op("SetPos2", &Morvane::SetPos2)
                                  .Op("SetPos3", &Morvane::SetPos3)
                                  .Op("ArmorActice", &Morvane::ArmorActice)
                                  .Op("SetMaxLight", &Morvane::SetMaxLight)
                                  .Op("ToSetHenshinLine", &Morvane::ToSetHenshinLine)
                                  .Op("PlayCardAudio", &Morvane::PlayCardAudio)
                                  .Check(FiresTriggers(&Morvane::topAni, "topAni", {"top"}))
                                  .Check(FiresTriggers(&Morvane::mainAni, "mainAni", {"open", "close", "insert"}))
                                  .Check(FiresTriggers(&Morvane::mainAni, "mainAni", {"insert1"}))
                                  .Check(FiresTriggers(&Morvane::sthAni, "sthAni", {"sth"}))
                                  .Check(FiresTriggers(&Morvane::sthExAni, "sthExAni", {"sth"}))
                                  .Build();
    return t;
}
const TypeInfo& Morvane::type() const { return StaticType(); }
TS_REGISTER_TYPE(Morvane)

namespace {
void Sound(const char* path) { SoundManager::instance->PlaySound(path, 1); }
void Shake(float amount, float duration) { CameraShake::instance->Toshake(amount, duration); }
// Dereferences without a test, so a caller whose reference may be empty tests it first, as is done
// for curXlineBg.
void Show(const Ref<GameObject>& go, bool on) { go->SetActive(on); }
// SetActive(true) alone changes nothing on an object that is already active; switching it off
// first makes its activation run again.
void Restart(const Ref<GameObject>& go) {
    go->SetActive(false);
    go->SetActive(true);
}
Transform& CameraTransform() { return CameraShake::instance->transform(); }
}  // namespace

void Morvane::OnCreate() {
    instance = this;
    Application::targetFrameRate = 60;
    Show(yzz, true);
    // Taken before any layout moves charPos, and kept local because Shown::start writes it back
    // with setLocalPosition. startDevice is not read here; it keeps its field value.
    if (charPos) startHero = charPos->localPosition();
    // The armour sequence hides this anchor while the hero stands alone; RestoreStartLayout needs
    // the original state to undo that.
    if (partnerPos) partnerShownAtStart_ = partnerPos->gameObject().activeSelf();
}

void Morvane::OnFirstFrame() { Sound("Audio/start"); }

void Morvane::PressTop() {
    topAni->SetTrigger("top");
    OpenAnClose();
}

// Toggles the device. Only an opening in beforeEnter brings the doll and the entrance effects;
// later openings and closings just play their animation.
void Morvane::OpenAnClose() {
    if (isOpen) {
        mainAni->SetTrigger("close");
    } else {
        mainAni->SetTrigger("open");
        if (morvaneState == MorvaneState::beforeEnter) {
            Sound("Audio/Morvane/open");
            Restart(openEffect);
            Shake(0.05f, 0.05f);
            GameObject* doll = stage().Clone(*XdollPre, dollPos.get());
            if (auto* ani = doll->GetComponent<Animator>()) ani->SetTrigger("app");
            if (curCard) stage().Destroy(&curCard->gameObject());
            // The state leaves beforeEnter only when this delayed call runs, together with the
            // background it shows.
            Invoke("SetXbg", 1.0f);
        }
    }
    isOpen = !isOpen;
}

void Morvane::SetXbg() {
    Show(xbg, true);
    morvaneState = MorvaneState::afterEnter;
}

// curChar moves to the new hero at once, even where the destruction of the old one is deferred.
// xPre must carry a Character, because InitChar dereferences curChar straight after.
void Morvane::CloneHero() {
    if (curChar) stage().Destroy(&curChar->gameObject());
    GameObject* hero = stage().Clone(*xPre, charPos.get());
    curChar = hero->GetComponent<Character>();
}

// The hero's first arrival, with its "app" animation and haptics; BackXChar clones a hero without
// either.
void Morvane::InitChar() {
    CloneHero();
    curChar->animator->SetTrigger("app");
    Haptics::Arrival(stage());
    SetCurXLineBg(xlinebg);
    morvaneState = MorvaneState::afterHenshin;
    Show(xCyDollIcon, true);
    Show(xbg, false);
    Show(backIcon, true);
}

// Replaces the hero instead of changing it back, so form code and armour return to what the prefab
// holds. The icons of the special forms and of armour removal go with the old hero.
void Morvane::BackXChar() {
    CloneHero();
    Show(xlinebg, true);
    SetCurXLineBg(xlinebg);
    morvaneState = MorvaneState::afterHenshin;
    Show(tbIcon, false);
    Show(fwIcon, false);
    Show(removeArmorIcon, false);
}

void Morvane::InitXcyDoll() {
    // This method sets loadingArmor itself, so a repeated call brings no second doll until another
    // step changes the state.
    if (morvaneState == MorvaneState::loadingArmor) return;
    if (curCard) stage().Destroy(&curCard->gameObject());
    Show(xCyDollIcon, false);
    GameObject* doll = stage().Clone(*XcydollPre, dollPos.get());
    curDoll = doll->GetComponent<Doll>();
    curDoll->animator->SetTrigger("app");
    Sound("Audio/Xtb/Xcyapp");
    morvaneState = MorvaneState::loadingArmor;
}

// Takes the armour off and picks what the hero falls back to: Xcy stays Xcy, Xu drops to Xcy, and
// other forms return to the plain line background. Without a hero only the three buttons are
// hidden.
void Morvane::RemoveArmor() {
    Show(removeArmorIcon, false);
    Show(enterBaozou, false);
    Show(exitBaozou, false);
    if (!curChar) return;
    curChar->RemoveArmor(true);
    curChar->isArmor = false;
    Sound("Audio/off");
    Shake(0.1f, 0.1f);
    morvaneState = MorvaneState::afterHenshin;
    // StartArmorActice stores the card's own effect in this member at its end, so the one shown
    // belongs to the last sequence that ran to completion.
    Show(offArmorEffect, true);
    // A reference, not a copy: once the Xu branch assigns Trans, trans reads "Xcy" as well, so a
    // test added after that assignment would see the new form.
    const std::string& trans = curChar->Trans;
    if (trans == "Xcy") {
        SetCurXLineBg(xlineRainbowbg);
        Show(tbIcon, true);
        Xtb::instance->isHenshin = true;
    } else if (trans == "Xu") {
        SetCurXLineBg(xlineRainbowbg);
        curChar->Trans = "Xcy";
        Xtb::instance->isHenshin = true;
        Show(tbIcon, true);
        Show(fwIcon, false);
        Restart(Ref<GameObject>(&curChar->gameObject()));  // its animator restarts in its default state
    } else {
        SetCurXLineBg(xlinebg);
    }
}

// Only starts the partner's exit animation; curPartner is neither destroyed nor cleared here.
void Morvane::RemoveRel() {
    if (!curPartner) return;
    if (auto* ani = curPartner->GetComponent<Animator>()) ani->SetTrigger("disapp");
    Sound("Audio/RemoveRel");
}

void Morvane::SthEx() { sthExAni->SetTrigger("sth"); }

void Morvane::Back() {
    CameraTransform().setPosition({0, 0, -10});
    Show(enterBaozou, false);
    Show(exitBaozou, false);
    morvaneState = MorvaneState::beforeEnter;
    Show(xbg, false);
    if (curXlineBg) Show(curXlineBg, false);
    Show(xDollIcon, false);
    Show(CardIcon, true);
    Show(xCyDollIcon, false);
    // Ends StartArmorActice, the SpawnArmor routines it started and SetHenshinLine, wherever each
    // one waits. Calls pending through Invoke are cancelled separately, by name, further down.
    StopAllRoutines();
    Flarewand::instance->StopAllRoutines();
    Flarewand::instance->CancelInvoke("PlayVideo");  // the sword skill's video, not on the start screen
    Xtb::instance->StopForBack();
    Show(Flarewand::instance->Ani, false);
    // A pending SetXbg or HuiFu would otherwise land on the start screen: SetXbg would set
    // afterEnter there, and opening the device would no longer bring the doll. A pending
    // SetMaxLight belongs to the armour sequence just stopped.
    CancelInvoke("SetXbg");
    CancelInvoke("HuiFu");
    CancelInvoke("SetMaxLight");
    henshinbg->gameObject().SetActive(false);
    Show(tbIcon, false);
    Show(removeArmorIcon, false);
    RestoreStartLayout();
    // Comes after RestoreStartLayout has rewound mainAni, so the close trigger is set on the
    // rewound animator and not before the rewind.
    if (isOpen) {
        mainAni->SetTrigger("close");
        isOpen = false;
    }
    if (curChar) stage().Destroy(&curChar->gameObject());
    if (curCard) stage().Destroy(&curCard->gameObject());
    if (curDoll) stage().Destroy(&curDoll->gameObject());
    // A sequence stopped before its emblem broke would leave it spinning on the start screen.
    if (charEffect_) stage().Destroy(charEffect_.get());
}

// A sequence stopped midway leaves the hero-only layout and a hidden partner anchor behind, and
// the device's clips running: an interrupted "sth" would still bring the hero on at its end.
void Morvane::RestoreStartLayout() {
    ShowLayout(Shown::start);
    if (partnerPos) partnerPos->gameObject().SetActive(partnerShownAtStart_);
    // StartArmorActice lifts this light to a world position and puts it back only at the final
    // effect; a stop in between would leave it up there.
    if (yellowInsertLight) yellowInsertLight->transform().setLocalPosition({0, 0, 0});
    for (const Ref<Animator>& ani : {topAni, mainAni, sthAni, sthExAni})
        if (ani) ani->Rewind();
}

// Keeps one line background showing at a time. Hiding comes before showing, so passing the
// background that is already current switches it off and on again; in the reverse order it would
// end up hidden.
void Morvane::SetCurXLineBg(Ref<GameObject> bg) {
    Show(bgMeta, false);
    if (curXlineBg) Show(curXlineBg, false);
    curXlineBg = bg;
    Show(bg, true);
}

// Swaps the enter button for the exit button, so that one of the two is offered at a time, and
// sends "enter" to the animators of the "4p" objects the hero carries.
void Morvane::EnterBaoZou() {
    Show(enterBaozou, false);
    Show(exitBaozou, true);
    Restart(baozouline);
    Shake(0.1f, 0.1f);
    if (curChar) TriggerAll4PAnimators(curChar->itemPos, "enter");
    SetCurXLineBg(xlinePurplebg);
    Sound("Audio/enterpurplezdun");
}

void Morvane::ExitBaoZou() {
    Show(exitBaozou, false);
    Sound("Audio/exitpurplezdun");
    Show(ZdunVsAlw, true);
    Shake(0.2f, 2.f);
    // The purple background and the "4p" animators stay as they are for the 2 seconds the shake
    // lasts, then HuiFu puts them back.
    Invoke("HuiFu", 2.0f);
}

void Morvane::HuiFu() {
    // The same condition as at the end of the armour sequence: only a card whose Trans2 is "Xzdun"
    // offers the enter button.
    if (curCard && curCard->Trans2 == "Xzdun") Show(enterBaozou, true);
    // Asks CurCharTrans and not curChar, because the hero may have gone during the 2 seconds since
    // ExitBaoZou.
    SetCurXLineBg(CurCharTrans() == "Xcy" ? xlineRainbowbg : xlineYellowbg);
    if (curChar) TriggerAll4PAnimators(curChar->itemPos, "exit");
}

// A living hero answers for itself. If curChar still refers to a hero that is gone, the code kept
// by KeepFormCode answers, provided the handles match; otherwise the result is empty. So if an
// "Xcy" hero leaves while HuiFu is pending, the rainbow background is still chosen over the yellow
// one.
std::string Morvane::CurCharTrans() const {
    if (const Character* hero = curChar.get()) return hero->Trans;
    return !curChar.empty() && curChar.handle() == leftHero_ ? leftHeroTrans_ : std::string();
}

// Must run while the leaving hero can still be read. A hero that CloneHero has already replaced no
// longer matches curChar, so its late departure cannot overwrite the kept code.
void Morvane::KeepFormCode(const Character& leaving) {
    if (curChar.handle() != leaving.handle()) return;
    leftHero_ = leaving.handle();
    leftHeroTrans_ = leaving.Trans;
}

void Morvane::TriggerAll4PAnimators(Ref<Transform> root, const std::string& trigger) {
    if (!root) {
        Log::Warning("root 为 null，无法查找");
        return;
    }
    std::vector<Transform*> found;
    FindAllByName(*root, "4p", found);
    if (found.empty()) {
        Log::Warning("在 " + root->gameObject().name + " 下没有找到名为 \"4p\" 的物体");
        return;
    }
    for (Transform* t : found) {
        GameObject& go = t->gameObject();
        Animator* ani = go.GetComponent<Animator>();
        // An object without an animator of its own uses one further up, so several "4p" objects
        // may set the trigger on the same animator.
        if (!ani) ani = go.GetComponentInParent<Animator>();
        if (ani) {
            ani->SetTrigger(trigger);
            Log::Info("已对 " + go.name + " 触发动画 " + trigger, &go);
        } else {
            Log::Warning(go.name + " 及其父物体上没有 Animator 组件", &go);
        }
    }
}

// Walks depth first and goes on below a match, so nested matches are found too; the starting
// transform itself is not tested. Names must be equal as a whole: "4p" matches, "4p(Clone)" does
// not.
void Morvane::FindAllByName(Transform& parent, const std::string& name, std::vector<Transform*>& results) {
    for (Transform* child : parent.children()) {
        if (child->gameObject().name == name) results.push_back(child);
        FindAllByName(*child, name, results);
    }
}

void Morvane::ShowLayout(Shown layout) {
    // Remembered so that OnLayoutChanged can apply the same layout again with the current
    // positions.
    shown_ = layout;
    switch (layout) {
        case Shown::start:
            transform().setPosition(startDevice);
            if (charPos) charPos->setLocalPosition(startHero);
            // Leaves without touching the camera, which Back has already placed. This case also
            // accepts a missing charPos; the others need it.
            return;
        case Shown::deviceAndHero:
            transform().setPosition(deviceAndHero.device);
            // Set after the device has moved: should charPos hang below the device, moving the
            // device later would carry the hero away from this world position.
            charPos->setPosition(deviceAndHero.hero);
            break;
        case Shown::heroAlone:
            // The device goes 20 units to the left of the camera, which the end of this method
            // puts at x = 0; the hero stays in the middle.
            transform().setPosition({-20, 0, 0});
            charPos->setPosition({0, -0.22f, 0});
            break;
        case Shown::away:
            transform().setPosition({-20, 0, 0});
            charPos->setPosition({-20, -0.22f, 0});
            break;
    }
    CameraTransform().setPosition({0, 0, -10});
}

void Morvane::SetPos() { ShowLayout(Shown::deviceAndHero); }
void Morvane::SetPos2() { ShowLayout(Shown::heroAlone); }
void Morvane::SetPos3() { ShowLayout(Shown::away); }
void Morvane::OnLayoutChanged() { ShowLayout(shown_); }

void Morvane::ArmorActice() {
    if (!curChar) return;
    // Old armour comes off before the new sequence starts. RemoveArmor sets afterHenshin, and the
    // routine then sets loadingArmor, so this order leaves the right state standing.
    if (curChar->isArmor) RemoveArmor();
    Show(removeArmorIcon, false);
    Show(enterBaozou, false);
    Show(exitBaozou, false);
    StartRoutine(StartArmorActice());
}

// Each step reads the current card anew: the card is whatever the device holds at that moment.
Routine Morvane::StartArmorActice() {
    // Card times are moments on this clock, counted from here, while t.now() + x waits x seconds
    // from the current step. With a readyTime of 1 the card is inserted at about 1.0 and the hero
    // stands alone from about 1.4.
    SequenceClock t(stage().clock());
    Show(CardIcon, false);
    morvaneState = MorvaneState::loadingArmor;
    curChar->isArmor = true;
    // Compares the full name, including the suffix of a clone, so renaming the prefab or the card
    // object would lose the light. The delay runs beside this routine and does not hold it up.
    if (curCard && curCard->gameObject().name == "Max(Clone)") Invoke("SetMaxLight", 3.5f);
    co_await t.At(curCard->readyTime);

    // A readyTime of 0 means no insert animation, though the pause of 0.4 seconds still follows.
    if (curCard->readyTime != 0) mainAni->SetTrigger("insert1");
    co_await t.At(t.now() + 0.4);

    // The transformation stage: the hero alone on the card's background.
    partnerPos->gameObject().SetActive(false);
    SetPos2();
    Show(curChar->yellowJsq, true);
    yellowInsertLight->transform().setPosition({-0.02f, 2, 0});
    if (toggle->isOn()) VideoManager::instance->PlayPreloadedVideo();
    henshinbg->sprite = curCard->bgSp;
    henshinbg->gameObject().SetActive(true);
    // Hidden but not cleared: curXlineBg still names the background, so the return to the stage
    // can show it again.
    if (curXlineBg) Show(curXlineBg, false);
    if (curCard && curCard->charEffectTime != 0) {
        charEffect_ = curCard->charEffect ? stage().Clone(*curCard->charEffect, charEffectPos.get()) : nullptr;
        // The emblem gets its "break" trigger a quarter of a second before charEffectTime: at 2.75
        // for a value of 3. A charEffectTime of 0 skips emblem and wait altogether.
        co_await t.At(curCard->charEffectTime - 0.25f);
        // Tested again after the wait, since the emblem may have been absent from the start or
        // destroyed in the meantime.
        if (charEffect_)
            if (auto* ani = charEffect_->GetComponent<Animator>()) ani->SetTrigger("break");
    }

    // The pieces, each on its own sub-sequence, with delays from this very moment so that each
    // wakes on the first frame at or after its time on the card's timeline.
    const double scheduledAt = t.elapsed();
    for (const CyberCard::ArmorInfo& piece : curCard->armorInfos) {
        // Pieces marked onlyHyrid belong to hybrid armour and are left out for an ordinary card.
        if (piece.onlyHyrid && !curCard->isHybrid) continue;
        // With 3.0 seconds elapsed, a piece timed 4.0 to 5.5 is passed 1.0 and 2.5. Both ends
        // shift equally, so its wearing time stays 1.5 seconds.
        StartRoutine(SpawnArmor(float(piece.startTime - scheduledAt), float(piece.endTime - scheduledAt),
                                piece.armorPre, piece.armorType));
    }
    // Waits for a time, not for the pieces: a piece whose endTime lies after finalTime is still
    // running when the final effect starts.
    co_await t.At(curCard->finalTime);

    // The final effect.
    if (curCard->isHybrid) {
        // A hybrid armour shows the line effects of the cards in the composer's seven slots in
        // place of its own. Without a composer there are no effects, but the sound still plays.
        if (const HybridArmor* composer = HybridArmor::instance.get())
            for (ArmorType slot : {ArmorType::xiong, ArmorType::leftarm, ArmorType::rightarm, ArmorType::lefthand,
                                   ArmorType::righthand, ArmorType::leftdownleg, ArmorType::rightdownleg})
                SpawnEffectIfNotMix(composer->SlotCard(slot), multiCharEffectPos);
        Sound("Audio/finalEffect");
    } else {
        if (curCard->willPlayFinalEffectSound) Sound("Audio/finalEffect");
        if (curCard->charEffectLine) stage().Clone(*curCard->charEffectLine);
    }
    if (curChar->Trans != "Xu") Show(backLight, true);
    Shake(0.1f, 0.1f);
    yellowInsertLight->transform().setLocalPosition({0, 0, 0});
    co_await t.At(t.now() + 3.5);

    // Back to the stage.
    henshinbg->gameObject().SetActive(false);
    if (curXlineBg) Show(curXlineBg, true);
    SetPos();
    partnerPos->gameObject().SetActive(true);
    Show(curChar->yellowJsq, false);
    morvaneState = MorvaneState::afterArmor;
    Show(removeArmorIcon, true);
    Show(CardIcon, true);
    // Copied from the card now, because RemoveArmor may run when curCard is another card or none.
    offArmorEffect = curCard->targetoffArmorEffect;
    Show(Flarewand::instance->bgLine, false);
    Show(backIcon, true);
    // Replaces the line background shown again just above, so it has to come after that step; it
    // also needs curChar and curCard to be present.
    EndArmorForForm();
    if (curCard->Trans2 == "Xzdun") Show(enterBaozou, true);
}

// Chooses background and icons from one row per form. "Xcy", for example, gives the rainbow
// background with the xDoll and tb icons on and the xCyDoll and fw icons off. Each icon is set
// either way, so nothing from an earlier form stays visible.
void Morvane::EndArmorForForm() {
    struct Ending {
        // A pointer to member, so that a row names which background field to use and the field
        // itself is read only in the SetCurXLineBg call.
        Ref<GameObject> Morvane::*lineBg;
        bool xDoll, xCyDoll, fw, tb;
    };
    const std::string& form = curChar->Trans;
    const Ending e = form == "Xu"    ? Ending{&Morvane::xlineRainbowGoldbg, true, false, true, false}
                     : form == "Xcy" ? Ending{&Morvane::xlineRainbowbg, true, false, false, true}
                                     : Ending{&Morvane::xlineYellowbg, false, true, false, false};
    SetCurXLineBg(this->*e.lineBg);
    if (form == "Xu" && curCard->spriteRenderer) curCard->spriteRenderer->enabled = true;  // the wand hid it
    Show(xDollIcon, e.xDoll);
    Show(xCyDollIcon, e.xCyDoll);
    Show(fwIcon, e.fw);
    Show(tbIcon, e.tb);
}

// Takes its arguments by value because it outlives the loop that starts it; a reference into the
// card's armorInfos could dangle once the card goes. Both times count from the start of this
// routine.
Routine Morvane::SpawnArmor(float startTime, float endTime, Ref<GameObject> armorPre, ArmorType armorType) {
    SequenceClock t(stage().clock());
    co_await t.At(startTime);  // one already past clones on the next frame
    const bool hybrid = curCard && curCard->isHybrid;
    if (hybrid) Sound("Audio/hybrid");
    std::shared_ptr<AudioClip> slotVoice;
    if (curChar) {
        GameObject* piece = stage().Clone(*armorPre, &*curChar->AnchorOf(armorType));
        // Looked up at the clone, so a later change of the composer's slot does not change the
        // voice this piece ends with.
        if (hybrid) slotVoice = SlotVoice(armorType);
        Ref<Animator> ani = piece->GetComponent<Animator>();
        if (ani) ani->SetTrigger("start");
        // Counted from the clone: a piece that came late still wears its full time.
        co_await t.At(t.now() + (double(endTime) - startTime));
        if (ani) ani->SetTrigger("end");
        Shake(0.1f, 0.1f);
    }
    co_await t.At(t.now() + 0.5);
    // The card is checked again because it may have been changed or removed while the piece was
    // worn; the voice is heard only if a hybrid card is still in place.
    if (slotVoice && curCard && curCard->isHybrid) SoundManager::instance->PlaySound(slotVoice, 1);
}

// The first sound-button clip of the composer's card for the slot: its voice in a hybrid armour.
std::shared_ptr<AudioClip> Morvane::SlotVoice(ArmorType slot) const {
    // Null when there is no composer, no card in the slot or no clip on the card; SpawnArmor then
    // plays no voice.
    const HybridArmor* composer = HybridArmor::instance.get();
    const CyberCard* card = composer ? composer->SlotCard(slot).get() : nullptr;
    return card && !card->audioClipsA.empty() ? card->audioClipsA.front() : nullptr;
}

// Slot cards that are themselves mixed or Xu add nothing to a hybrid's final effect, nor do empty
// slots and cards without a charEffectLine.
void Morvane::SpawnEffectIfNotMix(Ref<CyberCard> card, Ref<Transform> effectPos) {
    if (card && !card->isMix && !card->isXu && card->charEffectLine)
        stage().Clone(*card->charEffectLine, effectPos.get());
}

void Morvane::SetMaxLight() {
    // Runs 3.5 seconds after it was requested, by which time the hero may be gone, hence the test.
    if (curChar) stage().Clone(*MaxLight, curChar->lefthandPos.get());
}

void Morvane::ToSetHenshinLine() { StartRoutine(SetHenshinLine()); }

namespace {
// The object is activated first, and the lines are rebuilt before Play so that the run starts on
// the new ones.
void LightUp(LightningLines& line) {
    line.gameObject().SetActive(true);
    line.Regenerate();
    line.Play();
}
}  // namespace

Routine Morvane::SetHenshinLine() {
    LightUp(*line1);
    // If Back stops the routines during this half second, line2 is not lit.
    co_await Seconds(0.5);
    LightUp(*line2);
}

// The card in the device takes precedence over the hero; with neither present nothing plays.
void Morvane::PlayCardAudio() {
    if (curCard)
        curCard->PlayCardAudio();
    else if (curChar)
        curChar->PlayCharAudio();
}

}  // namespace ts
