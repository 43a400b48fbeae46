/*
 * Reads a wave's name from a recipe and computes samples of that shape from a phase counted in
 * whole cycles, so callers can keep adding frequency / sample rate without wrapping.
 */
#include "Oscillator.h"

#include <cmath>

namespace assetgen {

Waveform WaveformAt(const Recipe& recipe, const char* key, Waveform fallback) {
    if (!recipe.Has(key)) return fallback;
    const std::string name = recipe.Text(key, "");
    for (auto [text, shape] : {std::pair{"sine", Waveform::sine},
                               {"square", Waveform::square},
                               {"saw", Waveform::saw},
                               {"triangle", Waveform::triangle}})
        if (name == text) return shape;
    recipe.Fail(std::string("/") + key, "'" + name + "' is not a wave: sine, square, saw or triangle");
}

float Wave(Waveform shape, float phase) {
    // Floor also wraps negative phases: -0.25 becomes 0.75.
    const float p = phase - std::floor(phase);
    switch (shape) {
        case Waveform::square:
            return p < 0.5f ? 0.6f : -0.6f;
        case Waveform::saw:
            return (2 * p - 1) * 0.7f;
        case Waveform::triangle:
            // Starts at 1, falls to -1 at half a cycle and climbs back.
            return 4 * std::fabs(p - 0.5f) - 1;
        case Waveform::sine:
            break;
    }
    return std::sin(p * kTau);
}

}  // namespace assetgen
