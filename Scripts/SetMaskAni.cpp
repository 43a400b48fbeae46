/*
 * Finds the Animator on its own object at creation and sets one configurable trigger on it;
 * without an Animator nothing happens.
 */
#include "SetMaskAni.h"

#include "anim/Animator.h"
#include "reflect/TypeBuilder.h"

namespace ts {

const TypeInfo& SetMaskAni::StaticType() {
    static const TypeInfo t =
        TypeBuilder<SetMaskAni>("SetMaskAni")
            .Field("trigger", &SetMaskAni::trigger)
            .Check([](const SetMaskAni& s, LoadContext& ctx, const std::string& where) {
                // Checks against the Animator of the same object, the one OnCreate will use, and
                // passes along the field's path.
                CheckTrigger(s.gameObject().GetComponent<Animator>(), s.trigger, ctx, where + "/trigger");
            })
            .Build();
    return t;
}
const TypeInfo& SetMaskAni::type() const { return StaticType(); }
TS_REGISTER_TYPE(SetMaskAni)

void SetMaskAni::OnCreate() {
    animator = GetComponent<Animator>();
    if (Animator* a = animator.get()) a->SetTrigger(trigger);
}

}  // namespace ts
