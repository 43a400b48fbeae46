/*
 * Turns a press into a video request, using the object's own name as the video's name. Hiding the
 * entry destroys its object, so whoever shows the list has to create entries again.
 */
#include "SkillButton.h"

#include "VideoManager.h"
#include "core/Stage.h"
#include "reflect/TypeBuilder.h"
#include "runtime/Log.h"
#include "runtime/Random.h"

namespace ts {

const TypeInfo& SkillButton::StaticType() {
    static const TypeInfo t = TypeBuilder<SkillButton>("SkillButton")
                                  .Field("isRandomSkill", &SkillButton::isRandomSkill)
                                  .Op("ClickSkill", &SkillButton::ClickSkill)
                                  .Build();
    return t;
}
const TypeInfo& SkillButton::type() const { return StaticType(); }
TS_REGISTER_TYPE(SkillButton)

void SkillButton::ClickSkill() {
    Skillname = gameObject().name;
    static constexpr std::string_view kClone = "(Clone)";
    // Strips every clone marker, since the name must match a video: "ASkill1(Clone)" becomes
    // "ASkill1".
    for (size_t at; (at = Skillname.find(kClone)) != std::string::npos;) Skillname.erase(at, kClone.size());
    if (!isRandomSkill) {
        VideoManager::instance->PlayVideo2(Skillname);
        return;
    }
    // The draw is 0 or 1; 1 selects the variant, such as "ASkill1s".
    const int pick = Random::Range(0, 2);
    Log::Info(std::to_string(pick));
    VideoManager::instance->PlayVideo2(pick == 1 ? Skillname + "s" : Skillname);
}

void SkillButton::OnDeactivate() { stage().Destroy(&gameObject()); }

}  // namespace ts
