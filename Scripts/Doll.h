#pragma once
#include <memory>
#include <vector>

#include "AxisConstrainedDragger.h"
#include "Tip.h"
#include "anim/Animator.h"
#include "audio/AudioClip.h"
#include "core/Component.h"
#include "reflect/Enum.h"
#include "runtime/Routine.h"
#include "video/VideoClip.h"

namespace ts {

// How far a doll's touch has come.
TS_ENUM(DollState, app, readyTouch, afterTouch, readyMove)

// A figure cloned onto the device that the user touches and drags to start a transformation:
// the X doll transforms the hero, the Xcy doll powers up, a card's partner doll summons its
// partner.
class Doll : public Component {
public:
    const TypeInfo& type() const override;
    static const TypeInfo& StaticType();

    std::vector<Tip::AudioContent> audioClipsV;
    int vIndex = 0;
    Ref<Animator> animator;
    Ref<GameObject> zfx1;  // hidden when the X doll is touched
    Ref<GameObject> zfx2;  // shown when the X doll is touched
    DollState dollState = DollState::app;
    Ref<AxisConstrainedDragger> axisConstrainedDragger;
    std::shared_ptr<AudioClip> relAudio;       // partner summoning, without video
    std::shared_ptr<AudioClip> relshortAudio;  // partner summoning, with video
    std::shared_ptr<VideoClip> relVideo;
    bool isHenshin = false;      // the transformation doll
    bool isEx = false;           // the power-up doll (when not isHenshin)
    Ref<GameObject> targetChar;  // the partner a partner doll summons

    void SetReadyTouch();
    void TouchDoll();
    void ToHenshin();
    Routine Henshin();
    void SetDisapp();
    void InitChar();  // the partner arrives
    void PlayDollVoice();

protected:
    void OnFirstFrame() override;  // becomes the device's current doll
};

}  // namespace ts
