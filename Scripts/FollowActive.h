#pragma once
#include "core/Component.h"
#include "reflect/Hook.h"

namespace ts {

// Hooks for its object being shown and hidden.
class FollowActive : public Component {
public:
    const TypeInfo& type() const override;
    static const TypeInfo& StaticType();

    Hook EnableEvent;
    Hook DisableEvent;

protected:
    void OnActivate() override { EnableEvent.Fire(); }
    void OnDeactivate() override { DisableEvent.Fire(); }
};

}  // namespace ts
