/*
 * Serves as the figure's link between the stage and the shared Morvane, Tip and Xtb instances:
 * voice, sound and background requests are passed to them together with the figure's own clips and
 * indexes. Armour is handled here directly, with AnchorOf giving the place for a slot and
 * RemoveArmor clearing tagged objects below itemPos. On destruction the figure hands itself to the
 * device, if there is one.
 */
#include "Character.h"

#include "Morvane.h"
#include "SoundButton.h"
#include "Xtb.h"
#include "anim/Animator.h"
#include "content/AssetField.h"
#include "core/Stage.h"
#include "reflect/TypeBuilder.h"
#include "runtime/Log.h"

namespace ts {

const TypeInfo& Character::StaticType() {
    // Built on the first call and shared afterwards. The RemoveArmor operation goes through a
    // lambda that drops the returned count.
    static const TypeInfo t = TypeBuilder<Character>("Character")
                                  .Field("Trans", &Character::Trans)
                                  .Field("audioClipsA", &Character::audioClipsA)
                                  .Field("aIndex", &Character::aIndex)
                                  .Field("audioClipsB", &Character::audioClipsB)
                                  .Field("bIndex", &Character::bIndex)
                                  .Field("audioClipsV", &Character::audioClipsV)
                                  .Field("vIndex", &Character::vIndex)
                                  .Field("xiongPos", &Character::xiongPos)
                                  .Field("leftarmPos", &Character::leftarmPos)
                                  .Field("rightarmPos", &Character::rightarmPos)
                                  .Field("lefthandPos", &Character::lefthandPos)
                                  .Field("righthandPos", &Character::righthandPos)
                                  .Field("rightdownlegPos", &Character::rightdownlegPos)
                                  .Field("leftdownlegPos", &Character::leftdownlegPos)
                                  .Field("yellowJsq", &Character::yellowJsq)
                                  .Field("itemPos", &Character::itemPos)
                                  .Field("isArmor", &Character::isArmor)
                                  .Field("animator", &Character::animator)
                                  .Op("Test", &Character::Test)
                                  .Op("PlayCharVoice", &Character::PlayCharVoice)
                                  .Op("PlayCharAudio", &Character::PlayCharAudio)
                                  .Op("ChangeCyBg", &Character::ChangeCyBg)
                                  .Op(
                                      "RemoveArmor", +[](Character& c, bool recursive) { c.RemoveArmor(recursive); })
                                  .Check(FiresTriggers(&Character::animator, "animator", {"app"}))
                                  .Build();
    return t;
}
const TypeInfo& Character::type() const { return StaticType(); }
TS_REGISTER_TYPE(Character)

void Character::OnFirstFrame() { audioSource = GetComponent<AudioSource>(); }

void Character::OnDestroyed() {
    // The figure's fields can still be read at this point. Without a device there is nothing to
    // hand over, so the call is skipped.
    if (Morvane* device = Morvane::instance.get()) device->KeepFormCode(*this);
}

void Character::Test() { Morvane::instance->ToSetHenshinLine(); }

void Character::PlayCharVoice() { Tip::instance->Speak(audioClipsV, vIndex); }

void Character::PlayCharAudio() {
    // audioSource is filled in OnFirstFrame, so a call before that has no channel unless another
    // component has set the field.
    PlaySoundButton(*audioSource, Morvane::instance->isOpen, audioClipsA, aIndex, audioClipsB, bIndex);
}

void Character::ChangeCyBg() {
    Morvane& device = *Morvane::instance;
    device.henshinbg->sprite = Xtb::instance->bgSp;
    // curXlineBg may be null, and then nothing has to be hidden. henshinbg, the device and the Xtb
    // instance are used untested and must exist.
    if (device.curXlineBg) device.curXlineBg->SetActive(false);
    device.henshinbg->gameObject().SetActive(true);
}

int Character::RemoveArmor(bool recursive) {
    if (!itemPos) {
        Log::Warning("[Character] itemPos 未赋值，无法删除 Armor。", this);
        return 0;
    }
    // Pieces are gathered first and destroyed afterwards, so the walk over the children does not
    // depend on when Destroy changes the hierarchy.
    std::vector<GameObject*> pieces;
    if (recursive) {
        CollectByTag(*itemPos, "Armor", pieces);
    } else {
        for (Transform* child : itemPos->children())
            if (child->gameObject().CompareTag("Armor")) pieces.push_back(&child->gameObject());
    }
    for (GameObject* piece : pieces) stage().Destroy(piece);
    return int(pieces.size());
}

// Depth first, appending to result without clearing it; parent itself is not tested. The walk
// stops at a tagged object, since destroying it takes its children along. For itemPos > belt >
// plate > bolt, with plate and bolt tagged, it collects plate alone, so RemoveArmor(true) returns
// 1; RemoveArmor(false) looks no deeper than belt and returns 0.
void Character::CollectByTag(Transform& parent, const std::string& tag, std::vector<GameObject*>& result) {
    for (Transform* child : parent.children()) {
        if (child->gameObject().CompareTag(tag))
            result.push_back(&child->gameObject());
        else
            CollectByTag(*child, tag, result);
    }
}

// Returns the field itself, not a copy, so the reference is valid as long as the character is. The
// anchor may be unassigned, which is for the caller to test.
const Ref<Transform>& Character::AnchorOf(ArmorType slot) const {
    switch (slot) {
        case ArmorType::xiong:
            return xiongPos;
        case ArmorType::leftarm:
            return leftarmPos;
        case ArmorType::rightarm:
            return rightarmPos;
        case ArmorType::lefthand:
            return lefthandPos;
        case ArmorType::righthand:
            return righthandPos;
        case ArmorType::leftdownleg:
            return leftdownlegPos;
        case ArmorType::rightdownleg:
            return rightdownlegPos;
    }
    // Reached by a value outside the listed slots, such as a bad cast from an integer. With no
    // default label, a compiler that checks switches can report a newly added slot.
    throw MissingReference("no anchor for armour slot " + std::to_string(int(slot)));
}

}  // namespace ts
