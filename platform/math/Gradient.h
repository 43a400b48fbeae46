#pragma once
#include <vector>

#include "math/Color.h"

namespace ts {

struct GradientColorKey {
    Color color;
    float time = 0;  // 0..1
    bool operator==(const GradientColorKey&) const = default;
};

struct GradientAlphaKey {
    float alpha = 1;
    float time = 0;  // 0..1
    bool operator==(const GradientAlphaKey&) const = default;
};

// Colour and alpha keys interpolated linearly and independently; a gradient with no keys is opaque white.
struct Gradient {
    std::vector<GradientColorKey> colorKeys;
    std::vector<GradientAlphaKey> alphaKeys;

    void SetKeys(std::vector<GradientColorKey> colors, std::vector<GradientAlphaKey> alphas);
    Color Evaluate(float time) const;
    bool operator==(const Gradient&) const = default;
};

}  // namespace ts
