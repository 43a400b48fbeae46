/*
 * Builds the list of skill entries whenever the panel is activated. InitSkillList picks the form
 * from the device's current card or character, and LoadAllSkillImage probes numbered images and
 * clones one entry for each it finds. Nothing here removes earlier entries: that relies on
 * SkillButton destroying its object when hidden, so filling the list twice during one showing adds
 * a second set.
 */
#include "SkillPanel.h"

#include "Morvane.h"
#include "SkillButton.h"
#include "content/Resources.h"
#include "core/Stage.h"
#include "reflect/TypeBuilder.h"
#include "runtime/Log.h"
#include "ui/Image.h"

namespace ts {

const TypeInfo& SkillPanel::StaticType() {
    static const TypeInfo t = TypeBuilder<SkillPanel>("SkillPanel")
                                  .Field("SkillList", &SkillPanel::SkillList)
                                  .Field("SkillButtonPre", &SkillPanel::SkillButtonPre)
                                  .Field("uiImageRect", &SkillPanel::uiImageRect)
                                  .Op("InitSkillList", &SkillPanel::InitSkillList)
                                  .Op("LoadAllSkillImage", &SkillPanel::LoadAllSkillImage)
                                  .Op("SetRandomSkill", &SkillPanel::SetRandomSkill)
                                  .Op("DestroyObjectsWithTag", &SkillPanel::DestroyObjectsWithTag)
                                  .Build();
    return t;
}
const TypeInfo& SkillPanel::type() const { return StaticType(); }
TS_REGISTER_TYPE(SkillPanel)

void SkillPanel::OnActivate() {
    InitSkillList();
    if (!uiImageRect) {
        Log::Error("SkillPanel: uiImageRect (the UI image rectangle) is not assigned", this);
        return;
    }
    Vector3 p = uiImageRect->localPosition();
    // Just the vertical scroll offset is reset; x and z stay as laid out.
    uiImageRect->setLocalPosition({p.x, 0, p.z});
}

void SkillPanel::InitSkillList() {
    const Morvane* device = Morvane::instance.get();
    if (!device) return;
    // A current card takes precedence over the character, and its open and closed forms have
    // separate skill lists.
    if (const CyberCard* card = device->curCard.get())
        LoadAllSkillImage(device->isOpen ? card->Trans2 : card->Trans1);
    else if (const Character* hero = device->curChar.get())
        LoadAllSkillImage(hero->Trans);
}

void SkillPanel::LoadAllSkillImage(const std::string& Transname) {
    // The text "null" marks a form without skills.
    if (Transname == "null") return;
    Resources* resources = Resources::Of(stage());
    // The numbers must run without a gap: with images 1, 2 and 4, the list ends after 2.
    for (int n = 1;; ++n) {
        const std::string name = Transname + "Skill" + std::to_string(n);
        const std::string path = "Image/Skill/" + name;
        std::shared_ptr<Sprite> sprite = resources ? resources->Load<Sprite>(path) : nullptr;
        // Logged before the check, so the last path in the log is the one that ended the list.
        Log::Info(path);
        if (!sprite) return;
        GameObject* entry = stage().Clone(*SkillButtonPre, &SkillList->transform());
        // SkillButton derives the video's name from this object name, so it must stay equal to the
        // skill's name.
        entry->name = name;
        Log::Info(name);
        if (Image* image = entry->GetComponent<Image>()) image->sprite = sprite;
    }
}

void SkillPanel::SetRandomSkill(const std::string& skillname) {
    // Only an entry can be marked: another object of that name is passed over.
    GameObject* go = stage().FindByName(skillname);
    if (SkillButton* button = go ? go->GetComponent<SkillButton>() : nullptr) button->isRandomSkill = true;
}

}  // namespace ts
