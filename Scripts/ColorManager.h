#pragma once
#include "CyberCard.h"
#include "core/Component.h"
#include "math/Color.h"

namespace ts {

// The persona palette: the display colour of each CharColor, set on the stage, so that the
// colours of cards, captions and lines are content.
class ColorManager : public Component {
public:
    const TypeInfo& type() const override;
    static const TypeInfo& StaticType();

    // By name, not in the order of CharColor; unset ones are (0, 0, 0, 0).
    Color white, blue, purple, red, yellow, orange, green, none, gray, qing, dyellow, dgray;
    inline static Ref<ColorManager> instance;

    // The colour of that name; `white` for a value outside the enumeration. Changes nothing.
    Color SetColor(CharColor charColor) const;
    // The colour with its HSV saturation times `saturationFactor`, kept within 0..1 so that the
    // result is a colour, and alpha 1.
    static Color AdjustColorSaturation(Color color, float saturationFactor);

protected:
    void OnCreate() override { instance = this; }
};

}  // namespace ts
