#pragma once
#include <memory>
#include <string>
#include <vector>

#include "CyberCard.h"
#include "Tip.h"
#include "anim/Animator.h"
#include "audio/AudioSource.h"
#include "core/Component.h"

namespace ts {

// A hero figure on the stage: its form code, the anchors armour pieces are put on, the root of
// everything it wears, and what its sound button and voice lines say.
class Character : public Component {
public:
    const TypeInfo& type() const override;
    static const TypeInfo& StaticType();

    std::string Trans;                                    // form code
    Ref<AudioSource> audioSource;                         // its own channel, taken before the first frame
    std::vector<std::shared_ptr<AudioClip>> audioClipsA;  // sound button, device closed
    int aIndex = 0;
    std::vector<std::shared_ptr<AudioClip>> audioClipsB;  // sound button, device open
    int bIndex = 0;
    std::vector<Tip::AudioContent> audioClipsV;  // voice lines with captions
    int vIndex = 0;
    Ref<Transform> xiongPos;
    Ref<Transform> leftarmPos;
    Ref<Transform> rightarmPos;
    Ref<Transform> lefthandPos;
    Ref<Transform> righthandPos;
    Ref<Transform> rightdownlegPos;
    Ref<Transform> leftdownlegPos;
    Ref<GameObject> yellowJsq;  // shown while armour goes on
    Ref<Transform> itemPos;     // root of the worn items and of the "4p" objects
    bool isArmor = false;
    Ref<Animator> animator;

    void Test();  // the transformation lines
    void PlayCharVoice();
    void PlayCharAudio();
    void ChangeCyBg();

    // Destroys every piece tagged "Armor" below itemPos (the outer piece of nested ones);
    // returns how many.
    int RemoveArmor(bool recursive);
    static void CollectByTag(Transform& parent, const std::string& tag, std::vector<GameObject*>& result);

    // The anchor of a slot, by the slot's name.
    const Ref<Transform>& AnchorOf(ArmorType slot) const;

protected:
    void OnFirstFrame() override;
    void OnDestroyed() override;
};

}  // namespace ts
