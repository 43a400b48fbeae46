#pragma once
#include "math/Color.h"

namespace ts {

// Anything with a colour that animations fade: sprite renderers, UI images, texts.
class ColorTarget {
public:
    virtual ~ColorTarget() = default;
    virtual Color GetColor() const = 0;
    virtual void SetColor(Color c) = 0;
};

}  // namespace ts
