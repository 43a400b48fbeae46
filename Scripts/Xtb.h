#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Tip.h"
#include "anim/Animator.h"
#include "core/Component.h"
#include "render/SpriteRenderer.h"
#include "runtime/Routine.h"
#include "video/VideoClip.h"

namespace ts {

// The blade device. Readied for a transformation, its main button opens a swipe area and two
// swipes draw an X that turns the hero into the blade form; taken up as a weapon, slides along
// its four buttons (TbButton) charge it, and the main button slashes or fires a skill.
class Xtb : public Component {
public:
    const TypeInfo& type() const override;
    static const TypeInfo& StaticType();

    inline static Ref<Xtb> instance;

    std::vector<Tip::AudioContent> audioClipsV;  // spoken while the blade is shown, in turn
    int vIndex = 0;
    int curIndex = 0;                 // buttons reached in the current slide, 0 to 4
    bool isFirst = false;             // the slide runs from button 0 towards 3
    Ref<SpriteRenderer> lightAreaSr;  // its material has the directional alpha fade
    Ref<Animator> buttonAni;          // "press"
    Ref<Animator> ani;                // "open", "close"
    bool isOpen = false;
    bool flag = false;  // next slash: "s2" when set, else "s1"
    Ref<Animator> slashAni;
    Ref<GameObject> img;  // the blade counts as shown while this is active in the scene
    Ref<Animator> dragXRight;
    Ref<Animator> dragXLeft;
    bool isHenshin = false;  // the blade form has been reached: weapon mode
    int dragXcnt = 0;        // swipes since the swipe area appeared
    Ref<GameObject> SurgeXPre;
    Ref<GameObject> DragXarea;
    bool canDrag = true;  // off for half a second after each swipe
    std::shared_ptr<VideoClip> videoClip;
    int cnt = 0;                   // completed slides not yet spent
    std::shared_ptr<Sprite> bgSp;  // full-stage background of the blade transformation
    Ref<GameObject> tip;           // hint shown when the user does not swipe

    // Light area value at which nothing of it shows: readied, taken up, put away.
    static constexpr float kDark = 3.8f;

    void ReadyXtb();
    void PressButton();
    void DragX();
    void SetCanDrag();
    void ShowTip();
    Routine ReadyDragX();
    Routine Henshin();
    Routine PlaySkill(std::string names);
    void EnableXtb();
    void StartEnableXtb();
    void DisableXtb();
    void PressButton2();
    void DragArea();
    void PlayDollVoice();

    // The device went back to the start: whatever the blade was doing ends, and a block of
    // input it holds is lifted.
    void StopForBack();

    void SetLight(std::string_view parameter, float value);

protected:
    void OnCreate() override { instance = this; }
    void OnDeactivate() override { SetLight(kFadeAmount, kDark); }

private:
    void BlockInput(bool blocked);
    RoutineId readyDragX_;
};

}  // namespace ts
