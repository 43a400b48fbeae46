#include "Character.h"

#include "core/Stage.h"
#include "reflect/TypeBuilder.h"
#include "runtime/Log.h"

namespace ts {

const TypeInfo& Character::StaticType() {
    static const TypeInfo t = TypeBuilder<Character>("Character")
                                  .Field("Trans", &Character::Trans)
                                  .Field("itemPos", &Character::itemPos)
                                  .Field("animator", &Character::animator)
                                  .Field("audioClipsV", &Character::audioClipsV)
                                  .Op("PlayCharVoice", &Character::PlayCharVoice)
                                  .Build();
    return t;
}
const TypeInfo& Character::type() const { return StaticType(); }
TS_REGISTER_TYPE(Character)

void Character::PlayCharVoice() { Tip::instance->Speak(audioClipsV, vIndex); }

int Character::RemoveArmor(bool recursive) {
    if (!itemPos) {
        Log::Warning("[Character] itemPos 未赋值，无法删除 Armor。", this);
        return 0;
    }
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

void Character::CollectByTag(Transform& parent, const std::string& tag, std::vector<GameObject*>& result) {
    for (Transform* child : parent.children()) {
        if (child->gameObject().CompareTag(tag))
            result.push_back(&child->gameObject());
        else
            CollectByTag(*child, tag, result);
    }
}

}  // namespace ts
