#include "audio/Limiter.h"

#include <algorithm>
#include <cmath>

namespace ts {

Limiter::Limiter(int sampleRate) : releaseStep_(1.0f - std::exp(-1.0f / (release * float(sampleRate)))) {}

float Limiter::Knee(float level) {
    if (level <= threshold) return level;
    const float room = ceiling - threshold;
    return threshold + room * std::tanh((level - threshold) / room);
}

void Limiter::Process(float* samples, size_t frames, int channels, float fullScale) {
    const float scale = 1.0f / fullScale;
    for (size_t f = 0; f < frames; ++f) {
        float* frame = samples + f * size_t(channels);
        float peak = 0;
        for (int c = 0; c < channels; ++c) peak = std::max(peak, std::fabs(frame[c]) * scale);
        envelope_ = peak > envelope_ ? peak : envelope_ + (peak - envelope_) * releaseStep_;
        if (envelope_ <= threshold) continue;
        // Every sample of the frame is at most the envelope, and Knee(e) / e falls as e grows:
        // each comes out at most Knee(envelope), under the ceiling.
        const float gain = Knee(envelope_) / envelope_;
        for (int c = 0; c < channels; ++c) frame[c] *= gain;
    }
}

}  // namespace ts
