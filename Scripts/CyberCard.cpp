/*
 * Carries a card from its appearance through being taken and inserted to its removal. Creation
 * makes it the device's current card and pushes the previous one out; a touch moves it into the
 * hand and then enables dragging. InsertCard chooses what happens from the state of the shared
 * Morvane device: a closed one can get a doll, an open one starts the armour sequence. The flags
 * isMoving, haveTouch and isInsert record how far the card has come and decide what the next touch
 * does.
 */
#include "CyberCard.h"

#include "Flarewand.h"
#include "Morvane.h"
#include "SoundButton.h"
#include "SoundManager.h"
#include "VideoManager.h"
#include "Xtb.h"
#include "content/AssetField.h"
#include "core/Stage.h"
#include "reflect/TypeBuilder.h"
#include "tween/Tween.h"

namespace ts {

const RecordInfo& CyberCard::ArmorInfo::Record() {
    static const RecordInfo r = RecordBuilder<ArmorInfo>("ArmorInfo")
                                    .Field("startTime", &ArmorInfo::startTime)
                                    .Field("endTime", &ArmorInfo::endTime)
                                    .Field("armorPre", &ArmorInfo::armorPre)
                                    .Field("armorType", &ArmorInfo::armorType)
                                    .Field("onlyNormal", &ArmorInfo::onlyNormal)
                                    .Field("onlyHyrid", &ArmorInfo::onlyHyrid)
                                    .Build();
    return r;
}

const TypeInfo& CyberCard::StaticType() {
    static const TypeInfo t = TypeBuilder<CyberCard>("CyberCard")
                                  .Field("willPlayFinalEffectSound", &CyberCard::willPlayFinalEffectSound)
                                  .Field("haveVideo", &CyberCard::haveVideo)
                                  .Field("Trans1", &CyberCard::Trans1)
                                  .Field("Trans2", &CyberCard::Trans2)
                                  .Field("audioClipsA", &CyberCard::audioClipsA)
                                  .Field("aIndex", &CyberCard::aIndex)
                                  .Field("audioClipsB", &CyberCard::audioClipsB)
                                  .Field("bIndex", &CyberCard::bIndex)
                                  .Field("audioClipsV", &CyberCard::audioClipsV)
                                  .Field("vIndex", &CyberCard::vIndex)
                                  .Field("targetoffArmorEffect", &CyberCard::targetoffArmorEffect)
                                  .Field("isMix", &CyberCard::isMix)
                                  .Field("isXu", &CyberCard::isXu)
                                  .Field("isHybrid", &CyberCard::isHybrid)
                                  .Field("charColor", &CyberCard::charColor)
                                  .Field("targetDoll", &CyberCard::targetDoll)
                                  .Field("haveArmor", &CyberCard::haveArmor)
                                  .Field("haveRel", &CyberCard::haveRel)
                                  .Field("bgSp", &CyberCard::bgSp)
                                  .Field("haveTouch", &CyberCard::haveTouch)
                                  .Field("axisConstrainedDragger", &CyberCard::axisConstrainedDragger)
                                  .Field("isMoving", &CyberCard::isMoving)
                                  .Field("transAudio", &CyberCard::transAudio)
                                  .Field("transAudioShort", &CyberCard::transAudioShort)
                                  .Field("insertrelAudio", &CyberCard::insertrelAudio)
                                  .Field("transVideo", &CyberCard::transVideo)
                                  .Field("charEffect", &CyberCard::charEffect)
                                  .Field("charEffectLine", &CyberCard::charEffectLine)
                                  .Field("readyTime", &CyberCard::readyTime)
                                  .Field("charEffectTime", &CyberCard::charEffectTime)
                                  .Field("finalTime", &CyberCard::finalTime)
                                  .Field("isInsert", &CyberCard::isInsert)
                                  .Field("armorInfos", &CyberCard::armorInfos)
                                  .Op("TouchCard", &CyberCard::TouchCard)
                                  .Op("InsertCard", &CyberCard::InsertCard)
                                  .Op("RemoveCard", &CyberCard::RemoveCard)
                                  .Op("PlayCardAudio", &CyberCard::PlayCardAudio)
                                  .Op("PlayCardVoice", &CyberCard::PlayCardVoice)
                                  .Build();
    return t;
}
const TypeInfo& CyberCard::type() const { return StaticType(); }
TS_REGISTER_TYPE(CyberCard)

namespace {
void Sound(const char* path) { SoundManager::instance->PlaySound(path, 1); }
void Sound(const std::shared_ptr<AudioClip>& clip) { SoundManager::instance->PlaySound(clip, 1); }
constexpr Vector3 kTakenPosition{0, 6.57f, 0};  // local: a touched card, ready to be dragged in
constexpr Vector3 kTakenScale{0.92f, 0.92f, 0.92f};
// A missing Xtb or image counts as not shown, so InsertCard also works on a stage without them.
bool BladeShown() {
    Xtb* blade = Xtb::instance.get();
    return blade && blade->img && blade->img->activeInHierarchy();
}
}  // namespace

// The components are fetched first because Fire needs the animator. A Morvane instance must
// already exist.
void CyberCard::OnCreate() {
    audioSource = GetComponent<AudioSource>();
    animator = GetComponent<Animator>();
    spriteRenderer = GetComponent<SpriteRenderer>();
    Fire("app");
    // The card is drawn at order 7 until Taken lowers it to 2.
    if (spriteRenderer) spriteRenderer->sortingOrder = 7;
    Morvane& device = *Morvane::instance;
    // The old card is sent off before curCard is overwritten, as this is the reference used to
    // reach it. It slides out for 0.25 seconds, so both cards exist for a moment.
    if (device.curCard) device.curCard->RemoveCard();
    device.curCard = this;
}

// The card's own animator is optional content: a card without one still works.
void CyberCard::Fire(const char* trigger) {
    if (animator) animator->SetTrigger(trigger);
}

// A first touch takes the card. Once taken, a touch removes it if it is inserted and the device is
// not loading armour; otherwise the touch does nothing.
void CyberCard::TouchCard() {
    if (isMoving) return;
    if (haveTouch) {
        if (isInsert && Morvane::instance->morvaneState != MorvaneState::loadingArmor) RemoveCard();
        return;
    }
    // Set before the tweens start, so further touches during the next 0.25 seconds are ignored.
    isMoving = true;
    Sound("Audio/take");
    Tween::LocalMove(transform(), kTakenPosition, 0.25f);
    // Both tweens last 0.25 seconds, so one completion callback serves for the two. It holds a Ref
    // and tests it, because the card may be destroyed before the tween ends.
    Tween::Scale(transform(), kTakenScale, 0.25f).OnComplete([self = Ref<CyberCard>(this)] {
        if (self) self->Taken();
    });
}

// Reaches the same end state as TouchCard but without tweens, so the card can be dragged as soon
// as this returns. A card already taken is left alone.
void CyberCard::TakeAtOnce() {
    if (haveTouch) return;
    Sound("Audio/take");
    transform().setLocalPosition(kTakenPosition);
    transform().setLocalScale(kTakenScale);
    Taken();
}

// The common end of both ways to take a card. Dragging is enabled here and not earlier, so that it
// does not compete with the take tween for the position. The dragger must be assigned, while the
// sprite renderer is optional.
void CyberCard::Taken() {
    haveTouch = true;
    isMoving = false;
    axisConstrainedDragger->enabled = true;
    if (spriteRenderer) spriteRenderer->sortingOrder = 2;
}

// Slides the card up to a local height of 12 and destroys its whole game object when the tween
// completes. Callers decide whether removal is allowed; nothing is tested here.
void CyberCard::RemoveCard() {
    Tween::LocalMove(transform(), {0, 12, 0}, 0.25f).OnComplete([self = Ref<CyberCard>(this)] {
        if (self) self->stage().Destroy(&self->gameObject());
    });
}

void CyberCard::InsertCard() {
    Morvane& device = *Morvane::instance;
    // While armour is loading or the blade is shown the call changes nothing, so the card stays
    // taken and can still be dragged.
    if (device.morvaneState == MorvaneState::loadingArmor || BladeShown()) return;
    if (device.isOpen && haveArmor && !device.curChar) {
        // No hero to armour yet: the card goes back to where it was taken to, still in the hand.
        Sound("Audio/take");
        Tween::LocalMove(transform(), kTakenPosition, 0.25f);
        return;
    }
    // From here on the card counts as inserted: it can no longer be dragged, and the next touch
    // may remove it.
    axisConstrainedDragger->enabled = false;
    isInsert = true;
    device.yellowInsertLight->transform().setLocalPosition({0, 0, 0});
    // The closed device does not enter loadingArmor, so a touch can take this card out again
    // straight away. With haveRel set, targetDoll is dereferenced and must be assigned.
    if (!device.isOpen) {
        Sound(insertrelAudio);
        if (haveRel) {
            Fire("insertrel");
            stage().Clone(*targetDoll, device.dollPos.get());
        } else {
            Fire("insert0");
        }
        return;
    }
    // In an open device a card without armour just stays inserted and can be removed by a touch.
    if (!haveArmor) return;
    // From now on this state blocks further insertions and keeps a touch from removing the card.
    device.morvaneState = MorvaneState::loadingArmor;
    Fire("insert");
    device.mainAni->SetTrigger("insert");
    // A wand card leaves here, so the transformation sound, the video and ArmorActice below are
    // not started for it.
    if (isXu) {
        Flarewand::instance->ToReadyFlarewand();
        return;
    }
    // The video needs both the user's toggle and a card that has one. The short sound goes with
    // it; in the other cases transAudio is played instead.
    if (device.toggle->isOn() && haveVideo) {
        VideoManager::instance->PreloadVideo(transVideo, false);
        Sound(transAudioShort);
    } else {
        Sound(transAudio);
    }
    if (isMix) device.hybrid25Cards->SetActive(true);
    // Called last, when the device state, the triggers, the sound and the hybrid cards are already
    // set up.
    device.ArmorActice();
}

void CyberCard::PlayCardAudio() {
    // audioSource is dereferenced, so the card needs an AudioSource component for OnCreate to
    // find.
    PlaySoundButton(*audioSource, Morvane::instance->isOpen, audioClipsA, aIndex, audioClipsB, bIndex);
}

void CyberCard::PlayCardVoice() { Tip::instance->Speak(audioClipsV, vIndex); }

}  // namespace ts
