#pragma once
#include <string>

#include "core/Component.h"
#include "core/RectTransform.h"

namespace ts {

// The panel that lists the skill videos of the form on the stage: built anew each time it is
// shown, one entry per skill image of the form, in the order of their numbers.
class SkillPanel : public Component {
public:
    const TypeInfo& type() const override;
    static const TypeInfo& StaticType();

    Ref<GameObject> SkillList;       // the entries' parent
    Ref<GameObject> SkillButtonPre;  // one entry: a UI image and a SkillButton
    Ref<RectTransform> uiImageRect;  // the scrolling content, back at the top on every showing

    void InitSkillList();
    // Entries "<form>Skill<n>" for the images "Image/Skill/<form>Skill<n>", n = 1, 2, ... up to
    // the first one missing.
    void LoadAllSkillImage(const std::string& Transname);
    void SetRandomSkill(const std::string& skillname);
    void DestroyObjectsWithTag() {}  // bound by older panels; the entries remove themselves

protected:
    void OnActivate() override;
};

}  // namespace ts
