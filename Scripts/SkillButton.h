#pragma once
#include <string>

#include "core/Component.h"

namespace ts {

// One entry of the skill panel: pressed, it plays the video named like its object (or, marked
// random, that one or its "s" variant at even odds); hidden, it removes itself.
class SkillButton : public Component {
public:
    const TypeInfo& type() const override;
    static const TypeInfo& StaticType();

    bool isRandomSkill = false;

    void ClickSkill();

protected:
    void OnDeactivate() override;

private:
    std::string Skillname;  // taken from the object's name at each press
};

}  // namespace ts
