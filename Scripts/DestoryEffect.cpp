/*
 * Times the end of an effect object around its activation and deactivation. Activation schedules
 * one delayed call, and that call destroys the object or deactivates it. Deactivation, whether it
 * comes from that call or from elsewhere, drops a pending hide and can itself destroy the object.
 * The shakes and StartEvent are independent of this timing.
 */
#include "DestoryEffect.h"

#include "CameraShake.h"
#include "core/Stage.h"
#include "reflect/TypeBuilder.h"
#include "runtime/Log.h"

namespace ts {

const TypeInfo& DestoryEffect::StaticType() {
    static const TypeInfo t = TypeBuilder<DestoryEffect>("DestoryEffect")
                                  .Field("waitToDes", &DestoryEffect::waitToDes)
                                  .Field("waitToDisa", &DestoryEffect::waitToDisa)
                                  .Field("waitTime", &DestoryEffect::waitTime)
                                  .Field("DestroyOnDisable", &DestoryEffect::DestroyOnDisable)
                                  .Field("onAniEvent", &DestoryEffect::onAniEvent)
                                  .Op("ToDestoryEffect", &DestoryEffect::ToDestoryEffect)
                                  .Op("ToDisableEffect", &DestoryEffect::ToDisableEffect)
                                  .Op("ToShake", &DestoryEffect::ToShake)
                                  .Op("ToShake2s", &DestoryEffect::ToShake2s)
                                  .Op("ToShake4s", &DestoryEffect::ToShake4s)
                                  .Op("StartEvent", &DestoryEffect::StartEvent)
                                  .Build();
    return t;
}
const TypeInfo& DestoryEffect::type() const { return StaticType(); }
TS_REGISTER_TYPE(DestoryEffect)

void DestoryEffect::OnActivate() {
    // waitToDes is tested first and wins when both flags are set. Invoke takes the method's name
    // as a string, the same one registered with Op, so a rename has to change both.
    if (waitToDes)
        Invoke("ToDestoryEffect", waitTime);
    else if (waitToDisa)
        Invoke("ToDisableEffect", waitTime);
}

void DestoryEffect::OnDeactivate() {
    // A hide still pending from an earlier showing would cut the next one short.
    CancelInvoke("ToDisableEffect");
    // ToDisableEffect leads here as well, so waitToDisa together with this flag destroys the
    // object after waitTime.
    if (DestroyOnDisable) stage().Destroy(&gameObject());
}

void DestoryEffect::ToDestoryEffect() { stage().Destroy(&gameObject()); }
void DestoryEffect::ToDisableEffect() { gameObject().SetActive(false); }

namespace {
void Shake(float amount, float duration) {
    // A stage without a camera shaker just skips the shake.
    if (CameraShake* c = CameraShake::instance.get()) c->Toshake(amount, duration);
}
}  // namespace
void DestoryEffect::ToShake() { Shake(0.1f, 0.1f); }
void DestoryEffect::ToShake2s() { Shake(0.2f, 2); }
void DestoryEffect::ToShake4s() { Shake(0.1f, 4); }

void DestoryEffect::StartEvent() {
    Log::Info("1223", this);
    onAniEvent.Fire();
}

}  // namespace ts
