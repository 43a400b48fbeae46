#pragma once
#include <memory>
#include <string>
#include <vector>

#include "Character.h"
#include "CyberCard.h"
#include "Doll.h"
#include "anim/Animator.h"
#include "core/Component.h"
#include "reflect/Enum.h"
#include "runtime/Routine.h"
#include "ui/Image.h"
#include "ui/OrientationLayout.h"
#include "ui/Toggle.h"

namespace ts {

class LightningLines;

TS_ENUM(MorvaneState, beforeEnter, afterEnter, afterHenshin, afterInsert, loadingArmor, afterArmor)

// Where a stage layout puts the device and the hero's anchor, world positions.
struct StageLayout {
    Vector3 device, hero;
    static const RecordInfo& Record();
};

// The main transformation device at the centre of the stage: its state, the figures it brings
// on, the hero, card, doll and partner of the moment, backgrounds, icons, stage layouts and the
// rampage mode; and the armour sequence that puts a card's armour on the hero along its timeline.
class Morvane : public Component, public LayoutListener {
public:
    const TypeInfo& type() const override;
    static const TypeInfo& StaticType();

    inline static Ref<Morvane> instance;

    MorvaneState morvaneState = MorvaneState::beforeEnter;
    Ref<Animator> topAni;
    Ref<Animator> mainAni;
    Ref<Animator> sthAni;
    Ref<Animator> sthExAni;
    bool isOpen = false;
    Ref<GameObject> openEffect;
    Ref<GameObject> XdollPre;
    Ref<GameObject> XcydollPre;
    Ref<Transform> dollPos;
    Ref<LightningLines> lightningLines;  // played by the X doll's transformation
    Ref<GameObject> burst;
    Ref<GameObject> xbg;
    Ref<GameObject> xlinebg;
    Ref<GameObject> xlineRainbowbg;
    Ref<GameObject> xlineRainbowGoldbg;
    Ref<GameObject> xlineYellowbg;
    Ref<GameObject> xlinePurplebg;
    Ref<GameObject> baozouline;
    Ref<GameObject> curXlineBg;
    Ref<Image> henshinbg;
    Ref<Character> curChar;
    Ref<GameObject> curPartner;
    Ref<CyberCard> curCard;
    Ref<Doll> curDoll;
    Ref<GameObject> xPre;
    Ref<Transform> charPos;
    Ref<Transform> partnerPos;
    Ref<Transform> charEffectPos;
    Ref<Transform> multiCharEffectPos;
    Ref<GameObject> backLight;
    Ref<Toggle> toggle;         // the video switch
    Ref<LightningLines> line1;  // the transformation lines
    Ref<LightningLines> line2;
    Ref<Transform> cardPos;
    Ref<GameObject> yellowInsertLight;
    Ref<GameObject> offArmorEffect;
    Ref<GameObject> rel;
    Ref<GameObject> backIcon;
    Ref<GameObject> xDollIcon;
    Ref<GameObject> xCyDollIcon;
    Ref<GameObject> tbIcon;
    Ref<GameObject> fwIcon;
    Ref<GameObject> removeArmorIcon;
    Ref<GameObject> removeRelIcon;
    Ref<GameObject> CardIcon;
    Ref<GameObject> hybrid25Cards;
    Ref<GameObject> MaxLight;
    Ref<GameObject> yzz;
    Ref<GameObject> enterBaozou;
    Ref<GameObject> exitBaozou;
    Ref<GameObject> ZdunVsAlw;
    Ref<GameObject> bgMeta;

    void PressTop();
    void OpenAnClose();
    void SetXbg();
    void InitChar();
    void BackXChar();
    void InitXcyDoll();
    void Back();
    void RemoveArmor();
    void RemoveRel();
    void SthEx();
    void EnterBaoZou();
    void ExitBaoZou();
    void HuiFu();
    // The form code of `curChar`, also once that hero is destroyed: the hero's own, kept when
    // it goes (Character tells the device), for a HuiFu that comes due after it.
    std::string CurCharTrans() const;
    void KeepFormCode(const Character& leaving);
    void SetCurXLineBg(Ref<GameObject> bg);
    void TriggerAll4PAnimators(Ref<Transform> root, const std::string& trigger);
    static void FindAllByName(Transform& parent, const std::string& name, std::vector<Transform*>& results);
    void SetPos();
    void SetPos2();
    void SetPos3();
    // The layouts a stage may change, e.g. for a screen held upright (OrientationLayout after
    // this component); the layout on show follows at once. `startHero` is local to the hero
    // anchor's parent and taken from the stage's placement when the device is created.
    StageLayout deviceAndHero{{-4, 0, 0}, {4, -0.22f, 0}};
    Vector3 startDevice{0, 0, 0};
    Vector3 startHero;
    void OnLayoutChanged() override;

    // The armour sequence: the current card's timeline played on the current hero. Times are
    // seconds from its start; every sequence runs on this component, so Back stops them all.
    void ArmorActice();
    Routine StartArmorActice();
    // One piece: cloned on its slot `startTime` seconds from now (next frame if not later), ended
    // `endTime` - `startTime` seconds after the clone.
    Routine SpawnArmor(float startTime, float endTime, Ref<GameObject> armorPre, ArmorType armorType);
    void SpawnEffectIfNotMix(Ref<CyberCard> card, Ref<Transform> effectPos);
    void SetMaxLight();
    void ToSetHenshinLine();
    Routine SetHenshinLine();
    void PlayCardAudio();  // the sound button

protected:
    void OnCreate() override;
    void OnFirstFrame() override;

private:
    enum class Shown { start, deviceAndHero, heroAlone, away } shown_ = Shown::start;
    bool partnerShownAtStart_ = true;
    Handle leftHero_;            // the last current hero destroyed, and its form code
    std::string leftHeroTrans_;
    Ref<GameObject> charEffect_;  // the card's emblem of the running armour sequence, until it breaks
    void RestoreStartLayout();
    void ShowLayout(Shown layout);
    void CloneHero();
    void EndArmorForForm();
    std::shared_ptr<AudioClip> SlotVoice(ArmorType slot) const;
};

}  // namespace ts
