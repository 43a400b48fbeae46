#pragma once
#include "core/Component.h"
#include "runtime/Ref.h"

namespace ts {

class SpriteRenderer;

// On an armour piece: its sprite can be released from sprite masks (from an animation event),
// so that it is drawn whole.
class Armor : public Component {
public:
    const TypeInfo& type() const override;
    static const TypeInfo& StaticType();

    Ref<SpriteRenderer> spriteRenderer;

    void SetNoMask();
};

}  // namespace ts
