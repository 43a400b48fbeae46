#pragma once
#include <string>
#include <vector>

#include "Tip.h"
#include "anim/Animator.h"
#include "core/Component.h"

namespace ts {

// A hero figure on the stage: its form code, the root of everything it wears, its animator.
class Character : public Component {
public:
    const TypeInfo& type() const override;
    static const TypeInfo& StaticType();

    std::string Trans;       // form code
    Ref<Transform> itemPos;  // root of the worn items and of the "4p" objects
    bool isArmor = false;
    Ref<Animator> animator;
    std::vector<Tip::AudioContent> audioClipsV;  // voice lines with captions
    int vIndex = 0;

    void PlayCharVoice();

    // Destroys every piece tagged "Armor" below itemPos (the outer piece of nested ones);
    // returns how many.
    int RemoveArmor(bool recursive);
    static void CollectByTag(Transform& parent, const std::string& tag, std::vector<GameObject*>& result);
};

}  // namespace ts
