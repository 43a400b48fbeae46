/*
 * Registers SetNoMask as a named operation that turns mask interaction off for the referenced
 * sprite; with an empty reference it does nothing, and nothing here restores the earlier setting.
 */
#include "Armor.h"

#include "reflect/TypeBuilder.h"
#include "render/SpriteRenderer.h"

namespace ts {

const TypeInfo& Armor::StaticType() {
    static const TypeInfo t = TypeBuilder<Armor>("Armor")
                                  .Field("spriteRenderer", &Armor::spriteRenderer)
                                  .Op("SetNoMask", &Armor::SetNoMask)
                                  .Build();
    return t;
}
const TypeInfo& Armor::type() const { return StaticType(); }
TS_REGISTER_TYPE(Armor)

void Armor::SetNoMask() {
    if (SpriteRenderer* sr = spriteRenderer.get()) sr->maskInteraction = SpriteMaskInteraction::None;
}

}  // namespace ts
