/*
 * Recolours the object's sprite or UI graphic from the shared palette. Apply settles which persona
 * counts, asks ColorManager for its colour, adjusts the saturation and writes the result to the
 * renderer it finds. With followCurrentCard set this is repeated every frame, so a change of card
 * on the device shows without any notification.
 */
#include "PersonaTint.h"

#include "ColorManager.h"
#include "Morvane.h"
#include "reflect/TypeBuilder.h"
#include "render/SpriteRenderer.h"
#include "ui/Graphic.h"

namespace ts {

const TypeInfo& PersonaTint::StaticType() {
    static const TypeInfo t = TypeBuilder<PersonaTint>("PersonaTint")
                                  .Field("charColor", &PersonaTint::charColor)
                                  .Field("card", &PersonaTint::card)
                                  .Field("followCurrentCard", &PersonaTint::followCurrentCard)
                                  .Field("saturation", &PersonaTint::saturation)
                                  .Op("Apply", &PersonaTint::Apply)
                                  .Build();
    return t;
}
const TypeInfo& PersonaTint::type() const { return StaticType(); }
TS_REGISTER_TYPE(PersonaTint)

void PersonaTint::OnFrame() {
    if (followCurrentCard)
        Apply();
    else
        Component::OnFrame();
}

void PersonaTint::Apply() {
    const ColorManager* palette = ColorManager::instance.get();
    if (!palette) return;
    CharColor persona = charColor;
    if (card) {
        persona = card->charColor;
    } else if (followCurrentCard) {
        const Morvane* device = Morvane::instance.get();
        if (device && device->curCard) persona = device->curCard->charColor;
    }
    // A persona chosen above replaces charColor for this call; the field itself is left as it was.
    Color c = palette->SetColor(persona);
    // A factor of 1 skips the adjustment and keeps the palette colour exactly.
    if (saturation != 1) c = ColorManager::AdjustColorSaturation(c, saturation);
    Color* target = nullptr;
    // The sprite renderer wins when the object has both kinds.
    if (auto* sprite = GetComponent<SpriteRenderer>())
        target = &sprite->color;
    else if (auto* graphic = GetComponent<Graphic>())
        target = &graphic->color;
    if (target) *target = {c.r, c.g, c.b, target->a};
}

}  // namespace ts
