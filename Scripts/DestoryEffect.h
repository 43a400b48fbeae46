#pragma once
#include "core/Component.h"
#include "reflect/Hook.h"

namespace ts {

// An effect object that removes itself: destroyed or hidden `waitTime` seconds after each
// activation, or destroyed whenever it is hidden; plus camera shakes and a hook for its
// animation events.
class DestoryEffect : public Component {
public:
    const TypeInfo& type() const override;
    static const TypeInfo& StaticType();

    bool waitToDes = false;   // destroy waitTime after each activation
    bool waitToDisa = false;  // hide waitTime after each activation (not with waitToDes)
    float waitTime = 0;       // seconds
    bool DestroyOnDisable = false;
    Hook onAniEvent;  // fired by StartEvent

    void ToDestoryEffect();
    void ToDisableEffect();
    void ToShake();
    void ToShake2s();
    void ToShake4s();
    void StartEvent();

protected:
    void OnActivate() override;
    void OnDeactivate() override;
};

}  // namespace ts
