#pragma once
#include <cstdint>
#include <filesystem>
#include <memory>
#include <vector>

#include "audio/AudioClip.h"
#include "backends/sdl/DecodeAhead.h"

namespace ts {

// The one sample format the real mixer works in: every clip is decoded to it once, so mixing
// is a sum without conversion. The rate of most sound files, so most decode without resampling.
inline constexpr int kMixRate = 44100;  // sample frames per second
inline constexpr int kMixChannels = 2;  // interleaved left, right

// An audio clip with its samples, decoded once and shared by every voice that plays it. A clip
// of a stage file is decoded when it is first played, not when the stage loads: a stage holds
// far more sound than one run plays, and decoding all of it would slow the start.
class PcmClip : public AudioClip {
public:
    PcmClip() = default;  // samples filled in by the maker
    explicit PcmClip(std::filesystem::path file) : file_(std::move(file)) {}

    // Interleaved stereo at kMixRate, or one channel that both sides play (`sampleChannels` 1:
    // half the memory). Filled by Decode for a clip of a file: a clip is shared, const, by
    // everything that plays it, and decoding it once changes what it holds, not what it is.
    mutable std::vector<int16_t> samples;
    mutable int sampleChannels = kMixChannels;

    // Decodes the file the first time, on the frame thread, or takes what `ahead` decoded of it
    // since the first frame. A file that cannot be decoded is reported once and has no samples:
    // it plays as nothing.
    void Decode() const;
    std::weak_ptr<DecodeAhead> ahead;
    int64_t frames() const { return int64_t(samples.size()) / sampleChannels; }
    // Empty for samples made in memory.
    const std::filesystem::path& file() const { return file_; }
    bool decoded() const { return decoded_ || file_.empty(); }
    // Sets length, channels and frequency from the samples.
    void Describe() {
        length = float(double(frames()) / kMixRate);
        channels = kMixChannels;
        frequency = kMixRate;
    }

private:
    std::filesystem::path file_;
    mutable bool decoded_ = false;
};

}  // namespace ts
