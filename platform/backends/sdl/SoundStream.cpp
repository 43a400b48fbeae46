/*
 * Plays a long sound from its file: decoded 16-bit samples go into a ring on the frame thread, and
 * the mixing thread adds them to its sum. Open takes a reader opened in advance, or opens one
 * itself, and decodes the first moments; later Fill calls stock the ring through Publish, and
 * MixInto drains it. Stretches, queued in playing order, tie ring positions to places in the clip
 * and to laps. The mutex covers that queue, the ready count and the finished flag. Restart only
 * notes a seek, which the next Fill carries out.
 */
#include "backends/sdl/SoundStream.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "backends/null/AudioProbe.h"
#include "backends/sdl/AudioDecode.h"
#include "backends/sdl/PcmClip.h"
#include "content/FileArrival.h"
#include "runtime/Log.h"

namespace ts {
namespace {
int64_t FramesOf(double seconds) { return int64_t(std::llround(std::max(seconds, 0.0) * kMixRate)); }
// A power of two, since stretch indices are wrapped with a mask.
constexpr size_t kFirstStretches = 4;  // laps held at once, a few at most
// Rounded up to a power of two so that ring positions wrap with a mask. kAhead and kStep make one
// second: at 48000 frames a second that would give 65536 frames.
size_t RingSamples() {
    return std::bit_ceil(uint64_t(FramesOf(SoundStream::kAhead + SoundStream::kStep))) * kMixChannels;
}
}  // namespace

// Room for all that is decoded ahead, made once: a playing's steady frames take nothing from the heap.
SoundStream::SoundStream(std::shared_ptr<const StreamClip> clip, std::vector<int16_t> ring)
    : clip_(std::move(clip)),
      ring_(ring.size() == RingSamples() ? std::move(ring) : std::vector<int16_t>(RingSamples())),
      stretches_(kFirstStretches) {}

// The count keeps openings of one file apart: Open takes the one numbered `plays` and queues the
// one numbered `plays + 1`.
std::string StreamClip::AheadName(const std::filesystem::path& file, int played) {
    return file.string() + "\x1fplaying " + std::to_string(played);
}

// Also false when the header cannot be read or gives no length.
bool StreamsAhead(const std::filesystem::path& file) {
    AudioHeader h;
    std::string error;
    return ReadAudioHeader(file, h, error) && h.lengthKnown && h.length > kStreamLongerThan;
}

DecodeAhead::Files OpenSoundAhead(const std::filesystem::path& file, int played) {
    DecodeAhead::Files files;
    files.emplace_back(StreamClip::AheadName(file, played), [file] {
        auto opened = std::make_unique<OpenedSound>();
        opened->reader = std::make_unique<SoundReader>();
        // A failed opening is still handed back, without a reader but with its error, so Open
        // reports it instead of trying the file again.
        if (!opened->reader->Open(file, opened->error))
            opened->reader.reset();
        else
            opened->ring.resize(RingSamples());  // fresh memory, faulted in here rather than in a frame
        opened->bytes = opened->ring.size() * sizeof(int16_t);
        return opened;
    });
    return files;
}

std::unique_ptr<SoundStream> SoundStream::Open(std::shared_ptr<const StreamClip> clip, double offset,
                                               std::string& error) {
    const StreamClip& c = *clip;
    std::unique_ptr<OpenedSound> opened;
    if (auto a = c.ahead.lock()) {
        opened = a->Take<OpenedSound>(StreamClip::AheadName(c.file, c.plays));
        // The next playing's file is opened while this one plays.
        if (!opened || opened->reader) a->Add(OpenSoundAhead(c.file, c.plays + 1));
    }
    ++c.plays;
    // `c` outlives the move: the stream now holds a share of the same clip.
    std::unique_ptr<SoundStream> s(
        new SoundStream(std::move(clip), opened ? std::move(opened->ring) : std::vector<int16_t>()));
    if (opened && opened->reader) {
        s->reader_ = std::move(opened->reader);
    } else if (opened) {
        error = opened->error;
        return nullptr;
    } else {
        s->reader_ = std::make_unique<SoundReader>();
        FileArrival::AwaitWhole(c.file);
        if (!s->reader_->Open(c.file, error)) return nullptr;
    }
    if (offset > 0) s->Restart(offset);
    // Carries out the seek noted above, if any. Should the clip end within kFirst, a later looping
    // Fill clears finished_ and goes on.
    s->Fill(false, kFirst);
    return s;
}

void SoundStream::Fill(bool loop, double seconds) {
    if (seekTo_ >= 0) {
        reader_->Seek(seekTo_);
        decodedTo_ = FramesOf(seekTo_);
        readerDone_ = false;
        seekTo_ = -1;
    }
    // After a seek to 10 seconds this starts false, so a reader already at its end there may still
    // wrap to the start; a lap from 0 that gives nothing then ends the playing.
    bool emptyLap = decodedTo_ == 0;  // a lap that gives nothing would loop for ever
    for (int64_t budget = FramesOf(seconds); budget > 0;) {
        // Comes before the kAhead check, so the end is announced even while plenty is ready.
        if (readerDone_) {
            if (decodedTo_ == 0 && !clip_->failureReported) {
                clip_->failureReported = true;
                Log::Error(clip_->file.string() + ": cannot be decoded: no sound comes out of it");
            }
            if (!loop || emptyLap) {
                std::lock_guard lock(mutex_);
                finished_ = true;
                return;
            }
            reader_->Seek(0);
            decodedTo_ = 0;
            ++lap_;
            readerDone_ = false;
            emptyLap = true;
            // An earlier Fill without `loop` may have announced the end.
            std::lock_guard lock(mutex_);
            finished_ = false;
        }
        {
            // Tested before each decode, so what is ready can pass kAhead by one decode's output.
            std::lock_guard lock(mutex_);
            if (readyFrames_ >= FramesOf(kAhead)) return;
        }
        decoded_.clear();
        readerDone_ = reader_->Decode(1, decoded_);
        const auto n = int64_t(decoded_.size() / kMixChannels);
        // Nothing decoded is not yet the end: readerDone_ decides that on the next turn.
        if (n == 0) continue;
        emptyLap = false;
        Publish(n);
        budget -= n;
    }
}

void SoundStream::Publish(int64_t n) {
    int64_t ringFrames = 0;
    {
        std::lock_guard lock(mutex_);
        const int64_t readAt = count_ ? Front().at + Front().used : written_;
        ringFrames = int64_t(ring_.size() / kMixChannels);
        // With 65536 frames of room, 60000 unread and 8000 new, 68000 do not fit and the ring
        // grows. This stays under the lock because MixInto reads ring_.
        if (written_ + n - readAt > ringFrames) {
            GrowRing(n);
            ringFrames = int64_t(ring_.size() / kMixChannels);
        }
    }
    // Past every stretch: the mix does not read here, so the copy is outside the lock.
    for (int64_t k = 0; k < n;) {
        // In a ring of 8 frames with written_ at 6, 4 new frames go to 6 and 7, then 0 and 1.
        const auto at = size_t((written_ + k) & (ringFrames - 1));
        const int64_t run = std::min(n - k, ringFrames - int64_t(at));
        std::copy_n(decoded_.data() + size_t(k) * kMixChannels, size_t(run) * kMixChannels,
                    ring_.data() + at * kMixChannels);
        k += run;
    }
    std::lock_guard lock(mutex_);
    // Frames that follow on in lap, ring and clip lengthen the last stretch; a new lap or a seek
    // starts another.
    if (count_ && Back().lap == lap_ && Back().at + Back().frames == written_ &&
        Back().start + Back().frames == decodedTo_) {
        Back().frames += n;
    } else {
        if (count_ == stretches_.size()) GrowStretches();
        stretches_[(head_ + count_++) & (stretches_.size() - 1)] = {decodedTo_, lap_, written_, n};
    }
    readyFrames_ += n;
    written_ += n;
    decodedTo_ += n;
}

void SoundStream::GrowRing(int64_t n) {
    // What is still to be mixed moves to the start of a bigger ring.
    const int64_t base = count_ ? Front().at : written_;
    const auto oldFrames = int64_t(ring_.size() / kMixChannels);
    // Sized from the front stretch's beginning, mixed frames included, because that beginning
    // becomes position 0.
    std::vector<int16_t> ring(std::bit_ceil(uint64_t(std::max(2 * oldFrames, written_ - base + n))) * kMixChannels);
    for (int64_t k = 0; k < written_ - base;) {
        const auto at = size_t((base + k) & (oldFrames - 1));
        const int64_t run = std::min(written_ - base - k, oldFrames - int64_t(at));
        std::copy_n(ring_.data() + at * kMixChannels, size_t(run) * kMixChannels,
                    ring.data() + size_t(k) * kMixChannels);
        k += run;
    }
    ring_.swap(ring);
    // Positions move with the samples: a front at 70000 and written_ at 130000 become 0 and 60000.
    for (size_t i = 0; i < count_; ++i) stretches_[(head_ + i) & (stretches_.size() - 1)].at -= base;
    written_ -= base;
}

void SoundStream::GrowStretches() {
    std::vector<Stretch> grown(stretches_.size() * 2);
    // Unrolled from the oldest, so the order survives the wider mask.
    for (size_t i = 0; i < count_; ++i) grown[i] = stretches_[(head_ + i) & (stretches_.size() - 1)];
    stretches_.swap(grown);
    head_ = 0;
}

void SoundStream::Restart(double seconds) {
    seekTo_ = std::max(seconds, 0.0);
    std::lock_guard lock(mutex_);
    count_ = 0;
    readyFrames_ = 0;
    // Otherwise the emptied queue would read as the end of the clip in MixInto.
    finished_ = false;
}

void SoundStream::StopLooping() {
    std::lock_guard lock(mutex_);
    // The lap being heard, which may be behind the decoder's. With nothing queued there is no
    // later lap to drop.
    const int current = count_ ? Front().lap : lap_;
    if (lap_ == current) return;  // the decoder is still in this lap and stops at its end
    while (count_ && Back().lap != current) {
        readyFrames_ -= Back().frames - Back().used;
        --count_;
    }
    // The decoder had gone on into the next lap: this lap ends with what is ready.
    lap_ = current;
    // Keeps the next Fill from decoding on inside the dropped lap.
    readerDone_ = true;
    finished_ = true;
}

int SoundStream::MixInto(float* sum, int frames, float volume, int64_t& position, bool& ended) {
    // Held for the whole mix, so the ring cannot be replaced while it is read.
    std::lock_guard lock(mutex_);
    int done = 0;
    const auto ringFrames = int64_t(ring_.size() / kMixChannels);
    while (done < frames && count_) {
        Stretch& s = Front();
        const int n = int(std::min<int64_t>(frames - done, s.frames - s.used));
        for (int k = 0; k < n;) {  // in at most two runs: the ring wraps
            const auto at = size_t((s.at + s.used + k) & (ringFrames - 1));
            const int run = int(std::min<int64_t>(n - k, ringFrames - int64_t(at)));
            const int16_t* src = ring_.data() + at * kMixChannels;
            float* dst = sum + size_t(done + k) * kMixChannels;
            for (int i = 0; i < run * kMixChannels; ++i) dst[i] += float(src[i]) * volume;
            k += run;
        }
        s.used += n;
        done += n;
        readyFrames_ -= n;
        position = s.start + s.used;
        if (s.used == s.frames) {
            head_ = (head_ + 1) & (stretches_.size() - 1);
            // At a lap's end the position jumps from the clip's end to the next stretch's start,
            // usually 0.
            if (--count_) position = Front().start;
        }
    }
    // An empty queue alone only means that the decoder is behind.
    ended = finished_ && count_ == 0;
    return done;
}

int64_t SoundStream::readyFrames() const {
    std::lock_guard lock(mutex_);
    return readyFrames_;
}

}  // namespace ts
