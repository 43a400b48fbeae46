#pragma once
#include <cstdint>
#include <vector>

#include "audio/AudioClip.h"

namespace ts {

// The one sample format the real mixer works in: every clip is decoded to it once, so mixing
// is a sum without conversion.
inline constexpr int kMixRate = 48000;  // sample frames per second
inline constexpr int kMixChannels = 2;  // interleaved left, right

// An audio clip with its samples, decoded once and shared by every voice that plays it.
class PcmClip : public AudioClip {
public:
    std::vector<int16_t> samples;  // interleaved stereo at kMixRate

    int64_t frames() const { return int64_t(samples.size() / kMixChannels); }
    // Sets length, channels and frequency from the samples.
    void Describe() {
        length = float(double(frames()) / kMixRate);
        channels = kMixChannels;
        frequency = kMixRate;
    }
};

}  // namespace ts
