/*
 * Evaluates a colour ramp by sampling the colour keys and the alpha keys separately with the same
 * routine and joining the results.
 */
#include "math/Gradient.h"

#include <algorithm>

namespace ts {
namespace {
// Needs keys in ascending time. Before the first key and after the last their values hold; between
// two keys it blends: with keys at 0.2 and 0.6, t = 0.3 gives f = 0.25.
template <class Key, class Value, class Get>
Value Sample(const std::vector<Key>& keys, float t, Value fallback, Get get) {
    if (keys.empty()) return fallback;
    if (t <= keys.front().time) return get(keys.front());
    for (size_t i = 1; i < keys.size(); ++i) {
        if (t <= keys[i].time) {
            const Key& a = keys[i - 1];
            const Key& b = keys[i];
            float span = b.time - a.time;
            float f = span > 0 ? (t - a.time) / span : 1.f;
            Value va = get(a), vb = get(b);
            return va + (vb - va) * f;
        }
    }
    return get(keys.back());
}

struct Rgb {
    float r, g, b;
    Rgb operator+(Rgb o) const { return {r + o.r, g + o.g, b + o.b}; }
    Rgb operator-(Rgb o) const { return {r - o.r, g - o.g, b - o.b}; }
    Rgb operator*(float s) const { return {r * s, g * s, b * s}; }
};
}  // namespace

void Gradient::SetKeys(std::vector<GradientColorKey> colors, std::vector<GradientAlphaKey> alphas) {
    auto byTime = [](const auto& a, const auto& b) { return a.time < b.time; };
    // Stable, so keys sharing a time keep the order given. Two keys at 0.5 make a hard step: t =
    // 0.5 yields the first, and anything just above blends onward from the second.
    std::stable_sort(colors.begin(), colors.end(), byTime);
    std::stable_sort(alphas.begin(), alphas.end(), byTime);
    colorKeys = std::move(colors);
    alphaKeys = std::move(alphas);
}

Color Gradient::Evaluate(float t) const {
    Rgb rgb = Sample(colorKeys, t, Rgb{1, 1, 1}, [](const GradientColorKey& k) {
        return Rgb{k.color.r, k.color.g, k.color.b};
    });
    float a = Sample(alphaKeys, t, 1.f, [](const GradientAlphaKey& k) { return k.alpha; });
    return {rgb.r, rgb.g, rgb.b, a};
}

}  // namespace ts
