#pragma once
#include <string>

#include "core/Component.h"
#include "runtime/Ref.h"

namespace ts {

class Animator;

// Fires one trigger on its object's animation controller when it is created (not on later
// activations).
class SetMaskAni : public Component {
public:
    const TypeInfo& type() const override;
    static const TypeInfo& StaticType();

    std::string trigger = "1";

protected:
    void OnCreate() override;

private:
    Ref<Animator> animator;
};

}  // namespace ts
