#pragma once
#include <memory>
#include <string>
#include <vector>

#include "AxisConstrainedDragger.h"
#include "Tip.h"
#include "anim/Animator.h"
#include "audio/AudioSource.h"
#include "core/Component.h"
#include "reflect/Enum.h"
#include "render/Sprite.h"
#include "render/SpriteRenderer.h"
#include "video/VideoClip.h"

namespace ts {

// The seven armour slots of a hero.
TS_ENUM(ArmorType, xiong, leftarm, rightarm, lefthand, righthand, leftdownleg, rightdownleg)

// The persona colour of a card.
TS_ENUM(CharColor, blue, purple, red, yellow, white, green, orange, none, gray, qing, dyellow, dgray)

// A card the user takes and inserts into the device: into the closed device it summons its
// partner, into the open one it puts its armour on the hero along its timeline.
class CyberCard : public Component {
public:
    const TypeInfo& type() const override;
    static const TypeInfo& StaticType();

    // One timed armour piece; times in seconds from the start of the armour sequence.
    struct ArmorInfo {
        float startTime = 0;  // cloned onto the hero
        float endTime = 0;    // its "end" fired
        Ref<GameObject> armorPre;
        ArmorType armorType = ArmorType::xiong;
        bool onlyNormal = false;  // never taken into a hybrid armour
        bool onlyHyrid = false;   // spawned only when a hybrid card plays it
        static const RecordInfo& Record();
    };

    bool willPlayFinalEffectSound = false;
    bool haveVideo = true;
    std::string Trans1;            // form code with the device closed
    std::string Trans2;            // form code with the device open; "Xzdun" offers the rampage mode
    Ref<AudioSource> audioSource;  // its own channel, taken when created
    std::vector<std::shared_ptr<AudioClip>> audioClipsA;  // sound button, device closed
    int aIndex = 0;
    std::vector<std::shared_ptr<AudioClip>> audioClipsB;  // sound button, device open
    int bIndex = 0;
    std::vector<Tip::AudioContent> audioClipsV;
    int vIndex = 0;
    Ref<GameObject> targetoffArmorEffect;  // handed to the device when its armour is on
    bool isMix = false;
    bool isXu = false;  // transforms through the wand device
    bool isHybrid = false;
    CharColor charColor = CharColor::blue;
    Ref<GameObject> targetDoll;  // partner doll, cloned into the closed device
    bool haveArmor = false;
    bool haveRel = false;
    std::shared_ptr<Sprite> bgSp;  // full-stage background while its armour goes on
    bool haveTouch = false;        // taken
    Ref<AxisConstrainedDragger> axisConstrainedDragger;
    bool isMoving = false;                       // the take tween runs
    Ref<SpriteRenderer> spriteRenderer;          // taken when created
    std::shared_ptr<AudioClip> transAudio;       // without video
    std::shared_ptr<AudioClip> transAudioShort;  // with video
    std::shared_ptr<AudioClip> insertrelAudio;
    std::shared_ptr<VideoClip> transVideo;
    Ref<Animator> animator;  // taken when created
    Ref<GameObject> charEffect;
    Ref<GameObject> charEffectLine;
    float readyTime = 0;       // seconds; 0: no "insert1"
    float charEffectTime = 0;  // seconds; the effect breaks 0.25 s before; 0: no effect
    float finalTime = 0;       // seconds
    bool isInsert = false;
    std::vector<ArmorInfo> armorInfos;  // in the order they are started

    void TouchCard();
    // Taken at once, as a card pulled straight out of the card list under the finger.
    void TakeAtOnce();
    void InsertCard();
    void RemoveCard();
    void PlayCardAudio();
    void PlayCardVoice();

protected:
    void OnCreate() override;  // becomes the device's current card, pushing the previous one out

private:
    void Taken();
    void Fire(const char* trigger);
};

}  // namespace ts
