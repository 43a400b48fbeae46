#pragma once
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "audio/AudioClip.h"
#include "backends/sdl/DecodeAhead.h"
#include "backends/sdl/FfmpegReaders.h"

namespace ts {

// A long clip (music), played from its file: each voice decodes it a little ahead of the
// mix, so a minute of music holds under a second of samples, not a minute of them.
class StreamClip : public AudioClip {
public:
    explicit StreamClip(std::filesystem::path file) : file(std::move(file)) {}
    const std::filesystem::path file;
    mutable bool failureReported = false;  // frame thread: a file that stops decoding is told once
    // Where the file of its next playing is opened ahead (opening probes it: milliseconds).
    std::weak_ptr<DecodeAhead> ahead;
    mutable int plays = 0;  // frame thread: playings started, which names the next opening
    // The name on `ahead` of the opening for the playing after `played` others.
    static std::string AheadName(const std::filesystem::path& file, int played);
};

// A long clip's file opened for one playing, on a decoding thread.
struct OpenedSound : DecodeAhead::Decoded {
    std::unique_ptr<SoundReader> reader;  // null when the file cannot be opened
    std::vector<int16_t> ring;            // the playing's room for decoded samples
    std::string error;
};
// Whether `file` is a sound long enough to be streamed: read from its header, on any thread.
bool StreamsAhead(const std::filesystem::path& file);
// The opening of `file` for the playing after `played` others, for `ahead`.
DecodeAhead::Files OpenSoundAhead(const std::filesystem::path& file, int played);

// One playing of a StreamClip: a decoder on the frame thread feeding decoded stretches to the
// mixing thread. Open, Fill, Restart and StopLooping are frame-thread calls; MixInto is the
// mix's. A stretch carries its place in the clip, so a lap or a seek lines up with the mix.
class SoundStream {
public:
    static constexpr double kAhead = 0.75;  // seconds decoded ahead of the mix
    static constexpr double kFirst = 0.1;   // seconds decoded at a start or a seek, in that call
    static constexpr double kStep = 0.25;   // seconds decoded at most by one Fill: no frame stalls

    // The clip's file, from `offset` seconds, with the first stretch decoded. Null, with
    // `error` set, when the file cannot be read as sound.
    static std::unique_ptr<SoundStream> Open(std::shared_ptr<const StreamClip> clip, double offset, std::string& error);

    // Decodes `seconds` more, or less when kAhead is ready or the file ends; at its end,
    // starts another lap when `loop`, and otherwise lets the mix run out. A file that gives
    // no sound at all is reported (once for its clip) and ends.
    void Fill(bool loop, double seconds = kStep);
    // Plays from `seconds` on: what was decoded ahead is dropped; the next Fill goes on there.
    void Restart(double seconds);
    // The loop was switched off: what was decoded of the next lap is dropped.
    void StopLooping();

    // Adds what is ready of the next `frames` sample frames, at `volume`, onto `sum`
    // (interleaved stereo) and moves `position` (sample frames into the clip) on by as much.
    // Fewer frames than asked are mixed when the decoder is behind; `ended` turns true once the
    // last of the clip has been mixed.
    int MixInto(float* sum, int frames, float volume, int64_t& position, bool& ended);

    int64_t readyFrames() const;  // decoded and not mixed yet

private:
    // A run of decoded sample frames in the ring, in order in the clip and in one lap.
    struct Stretch {
        int64_t start;  // sample frames into the clip
        int lap;
        int64_t at;        // where it begins in the ring: sample frames written to it before
        int64_t frames;    // its length
        int64_t used = 0;  // sample frames mixed
    };

    // `ring`: room made ahead with the opening, taken when it is of the size wanted.
    SoundStream(std::shared_ptr<const StreamClip> clip, std::vector<int16_t> ring);
    // Puts `frames` decoded sample frames from `decoded_` in the ring and tells the mix.
    void Publish(int64_t frames);
    // Under `mutex_`: room for `frames` more in the ring, or for one more stretch.
    void GrowRing(int64_t frames);
    void GrowStretches();
    Stretch& Front() { return stretches_[head_]; }
    Stretch& Back() { return stretches_[(head_ + count_ - 1) & (stretches_.size() - 1)]; }

    std::shared_ptr<const StreamClip> clip_;
    std::unique_ptr<SoundReader> reader_;  // frame thread only, as are the next six
    int64_t decodedTo_ = 0;
    int lap_ = 0;
    bool readerDone_ = false;
    double seekTo_ = -1;            // seconds, for the next Fill; negative: none
    std::vector<int16_t> decoded_;  // what the reader gave, before it goes in the ring
    int64_t written_ = 0;           // sample frames written to the ring so far

    mutable std::mutex mutex_;  // the rest
    // Decoded samples not yet mixed, in a ring whose size (in sample frames, a power of two)
    // holds what is decoded ahead: the frame thread writes past the last stretch outside the
    // lock (the mix never reads there), and only tells the mix of it inside.
    std::vector<int16_t> ring_;
    std::vector<Stretch> stretches_;  // a ring too, of a power of two
    size_t head_ = 0, count_ = 0;
    int64_t readyFrames_ = 0;
    bool finished_ = false;  // nothing more is coming: the mix ends with what is ready
};

}  // namespace ts
