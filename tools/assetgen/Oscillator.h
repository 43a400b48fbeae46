#pragma once
// The waves that the effect sounds and the music are played on.
#include <numbers>

#include "Recipe.h"

namespace assetgen {

inline constexpr float kTau = 2 * std::numbers::pi_v<float>;

enum class Waveform { sine, square, saw, triangle };

// The wave named at `key` ("sine", "square", "saw" or "triangle"), or `fallback` without one.
Waveform WaveformAt(const Recipe& recipe, const char* key, Waveform fallback);

// The wave at `phase` (in turns, any number): square and saw lower than the others, whose
// overtones make them sound louder at the same height.
float Wave(Waveform shape, float phase);

}  // namespace assetgen
