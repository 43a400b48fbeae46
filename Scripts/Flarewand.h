#pragma once
#include <memory>
#include <set>
#include <string>

#include "AxisConstrainedDragger.h"
#include "Character.h"
#include "anim/Animator.h"
#include "core/Component.h"
#include "render/Sprite.h"
#include "runtime/Routine.h"

namespace ts {

// The two-part wand device. A card marked for it hands the open device over: the two halves
// are presented, joined by the user, and the hero becomes the "Xu" hero with its armour. Shown
// as a weapon, it has a sword mode and a bow mode whose draw is a dragger; a full draw held
// charges the arrow skill.
class Flarewand : public Component {
public:
    const TypeInfo& type() const override;
    static const TypeInfo& StaticType();

    inline static Ref<Flarewand> instance;

    Ref<GameObject> Ani;                                 // shown while the wand is readied
    Ref<Animator> animator;                              // "app", "start"
    Ref<AxisConstrainedDragger> axisConstrainedDragger;  // joins the halves
    Ref<GameObject> flare;
    Ref<GameObject> wand;
    Ref<Transform> flarePos1;
    Ref<Transform> wandPos1;
    Ref<Transform> flarePos2;
    Ref<Transform> wandPos2;
    std::shared_ptr<Sprite> bgSp;  // the transformation's full-stage background
    Ref<GameObject> xuPre;
    Ref<GameObject> flarewandVesk;     // on the new hero's right arm
    Ref<GameObject> flarewandLumivar;  // on its left arm
    Ref<GameObject> bgLine;            // hidden when an armour sequence ends
    Ref<Animator> wpnAni;              // the held weapon: "sword", "arrow", "swordattack"
    Ref<GameObject> dragLine;
    Ref<GameObject> dragLight;
    Ref<GameObject> dragEffect;
    Ref<AxisConstrainedDragger> dragAxis;  // the bow's draw, on only in arrow mode
    bool isLongDragingArrow = false;       // a full draw is held
    Ref<GameObject> arrowSkillEffect;
    Ref<GameObject> arrowStrike;
    Ref<GameObject> arrowAttack;

    // Readying and the transformation.
    void ToReadyFlarewand();
    Routine ReadyFlarewand();
    void ReadyInsert();
    void Henshin();
    Routine ReadyToArmor();

    // The held weapon.
    void EnableFlarewand();
    void DisableFlarewand();
    void ChangeMode();
    void SwordAttack();
    void SwordSkill();
    void StartDragArrow();
    void SetDragEffect(bool flag);
    void PlayXuliAudio();
    void StartLongDragingArrow();
    Routine LongDragingArrow();  // the charge: "wait" 7.642 s into the hold, then every 2.4 s
    void ArrowAttack();
    void PlayVideo();
    void VeskVoice();
    void LumivarVoice();

protected:
    void OnCreate() override { instance = this; }

private:
    void Play(const std::string& path);
    void Preload(const std::string& video);
    template <class Clip> void ReportIfMissing(const std::string& path);
    void AbandonTransformation();
    void AttachToArm(const Ref<GameObject>& piece, const char* field, Ref<Transform> Character::*arm);

    bool isArrow = false;
    std::set<std::string> checked_;  // clip paths looked for once
};

}  // namespace ts
