/*
 * Holds the stage's palette and looks up the display colour for a CharColor name, and separately
 * rescales the saturation of a given colour. The lookup reads the component's fields, so it needs
 * an instance, which is published when the component is created. The saturation change is static
 * and uses no palette: it goes from RGB to hue, saturation and value and back.
 */
#include "ColorManager.h"

#include <algorithm>
#include <cmath>

#include "reflect/TypeBuilder.h"

namespace ts {

const TypeInfo& ColorManager::StaticType() {
    static const TypeInfo t = TypeBuilder<ColorManager>("ColorManager")
                                  .Field("white", &ColorManager::white)
                                  .Field("blue", &ColorManager::blue)
                                  .Field("purple", &ColorManager::purple)
                                  .Field("red", &ColorManager::red)
                                  .Field("yellow", &ColorManager::yellow)
                                  .Field("orange", &ColorManager::orange)
                                  .Field("green", &ColorManager::green)
                                  .Field("none", &ColorManager::none)
                                  .Field("gray", &ColorManager::gray)
                                  .Field("qing", &ColorManager::qing)
                                  .Field("dyellow", &ColorManager::dyellow)
                                  .Field("dgray", &ColorManager::dgray)
                                  .Build();
    return t;
}
const TypeInfo& ColorManager::type() const { return StaticType(); }
TS_REGISTER_TYPE(ColorManager)

Color ColorManager::SetColor(CharColor charColor) const {
    // A new CharColor name needs a field, a Field entry above and a case here; without the case it
    // comes out as white.
    switch (charColor) {
        case CharColor::blue:
            return blue;
        case CharColor::purple:
            return purple;
        case CharColor::red:
            return red;
        case CharColor::yellow:
            return yellow;
        case CharColor::white:
            return white;
        case CharColor::green:
            return green;
        case CharColor::orange:
            return orange;
        case CharColor::none:
            return none;
        case CharColor::gray:
            return gray;
        case CharColor::qing:
            return qing;
        case CharColor::dyellow:
            return dyellow;
        case CharColor::dgray:
            return dgray;
    }
    return white;
}

// The largest channel keeps its value while the others move towards or away from it. For (1, 0.5,
// 0.5) and a factor of 0.5, saturation falls from 0.5 to 0.25 and the result is (1, 0.75, 0.75).
// The input's alpha is not carried over.
Color ColorManager::AdjustColorSaturation(Color color, float saturationFactor) {
    const float v = std::max({color.r, color.g, color.b});
    const float lo = std::min({color.r, color.g, color.b});
    const float chroma = v - lo;
    // Black has no largest channel to divide by, so its saturation is taken as 0.
    float s = v > 0 ? chroma / v : 0;
    float h = 0;  // in sixths of the circle, 0..6
    // Greys skip this, since chroma is the divisor; their hue stays 0 and has no effect while
    // saturation is 0.
    if (chroma > 0) {
        if (v == color.r)
            h = std::fmod((color.g - color.b) / chroma + 6, 6.f);
        else if (v == color.g)
            h = (color.b - color.r) / chroma + 2;
        else
            h = (color.r - color.g) / chroma + 4;
    }
    // Past 1 the conversion back gives negative channels; below 0 (or NaN) there is no hue left.
    s *= saturationFactor;
    s = s > 0 ? std::min(s, 1.f) : 0;
    const float c = v * s;
    // The middle channel before the offset m: it rises and falls between 0 and c across
    // neighbouring sixths, so a hue of 0.5 gives half of c.
    const float x = c * (1 - std::fabs(std::fmod(h, 2.f) - 1));
    const float m = v - c;
    float r = 0, g = 0, b = 0;
    switch (int(h) % 6) {
        case 0:
            r = c, g = x;
            break;
        case 1:
            r = x, g = c;
            break;
        case 2:
            g = c, b = x;
            break;
        case 3:
            g = x, b = c;
            break;
        case 4:
            r = x, b = c;
            break;
        default:
            r = c, b = x;
            break;
    }
    return {r + m, g + m, b + m, 1};
}

}  // namespace ts
