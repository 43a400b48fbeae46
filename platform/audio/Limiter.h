#pragma once
#include <cstddef>

namespace ts {

// The mix's last stage: overlapping loud clips are brought under full scale by a gain that
// follows their peak (at once on the way up, over `release` on the way down), along a soft knee
// that starts at `threshold`. Below it the signal passes untouched; above it the output bends
// towards `ceiling` and never reaches it, so nothing clips.
class Limiter {
public:
    static constexpr float threshold = 0.5f;  // of full scale: -6 dBFS
    static constexpr float ceiling = 0.98f;   // of full scale: the output stays below it
    static constexpr float release = 0.08f;   // seconds for the gain to recover most of the way

    explicit Limiter(int sampleRate);

    // `samples` interleaved, `channels` to a frame, in units of `fullScale`; changed in place.
    void Process(float* samples, size_t frames, int channels, float fullScale);

    // The output level for a peak level (both as fractions of full scale).
    static float Knee(float level);

private:
    float envelope_ = 0;   // the peak the gain is set for, as a fraction of full scale
    float releaseStep_;    // per frame: the share of the way down the envelope moves
};

}  // namespace ts
