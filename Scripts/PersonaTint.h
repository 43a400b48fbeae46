#pragma once
#include "CyberCard.h"
#include "core/Component.h"

namespace ts {

// Colours its object's sprite or UI graphic with a persona colour of the palette, so that the
// stage names colours and the palette alone says what they look like. The colour is that of
// `card` when one is set, else that of the device's current card with `followCurrentCard`
// (`charColor` while there is none), else `charColor`. The graphic's own alpha is kept.
class PersonaTint : public Component {
public:
    const TypeInfo& type() const override;
    static const TypeInfo& StaticType();

    CharColor charColor = CharColor::white;
    Ref<CyberCard> card;
    bool followCurrentCard = false;  // checked every frame
    float saturation = 1;            // factor on the palette colour's saturation

    void Apply();

protected:
    void OnActivate() override { Apply(); }
    void OnFrame() override;
};

}  // namespace ts
