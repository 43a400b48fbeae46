#include "backends/sdl/SoundStream.h"

#include <algorithm>
#include <cmath>

#include "backends/null/AudioProbe.h"
#include "backends/sdl/AudioDecode.h"
#include "backends/sdl/PcmClip.h"
#include "runtime/Log.h"

namespace ts {
namespace {
int64_t FramesOf(double seconds) { return int64_t(std::llround(std::max(seconds, 0.0) * kMixRate)); }
}  // namespace

std::string StreamClip::AheadName(const std::filesystem::path& file, int played) {
    return file.string() + "\x1fplaying " + std::to_string(played);
}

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
        if (!opened->reader->Open(file, opened->error)) opened->reader.reset();
        return opened;
    });
    return files;
}

std::unique_ptr<SoundStream> SoundStream::Open(std::shared_ptr<const StreamClip> clip, double offset,
                                               std::string& error) {
    std::unique_ptr<SoundStream> s(new SoundStream(std::move(clip)));
    const StreamClip& c = *s->clip_;
    std::unique_ptr<OpenedSound> opened;
    if (auto a = c.ahead.lock()) {
        opened = a->Take<OpenedSound>(StreamClip::AheadName(c.file, c.plays));
        // The next playing's file is opened while this one plays.
        if (!opened || opened->reader) a->Add(OpenSoundAhead(c.file, c.plays + 1));
    }
    ++c.plays;
    if (opened && opened->reader) {
        s->reader_ = std::move(opened->reader);
    } else if (opened) {
        error = opened->error;
        return nullptr;
    } else {
        s->reader_ = std::make_unique<SoundReader>();
        if (!s->reader_->Open(c.file, error)) return nullptr;
    }
    if (offset > 0) s->Restart(offset);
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
    bool emptyLap = decodedTo_ == 0;  // a lap that gives nothing would loop for ever
    std::vector<int16_t> samples;
    for (int64_t budget = FramesOf(seconds); budget > 0;) {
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
            std::lock_guard lock(mutex_);
            finished_ = false;
        }
        {
            std::lock_guard lock(mutex_);
            if (readyFrames_ >= FramesOf(kAhead)) return;
        }
        samples.clear();
        readerDone_ = reader_->Decode(1, samples);
        const auto n = int64_t(samples.size() / kMixChannels);
        if (n == 0) continue;
        emptyLap = false;
        std::lock_guard lock(mutex_);
        ready_.push_back({decodedTo_, lap_, std::move(samples)});
        readyFrames_ += n;
        decodedTo_ += n;
        budget -= n;
    }
}

void SoundStream::Restart(double seconds) {
    seekTo_ = std::max(seconds, 0.0);
    std::lock_guard lock(mutex_);
    ready_.clear();
    readyFrames_ = 0;
    finished_ = false;
}

void SoundStream::StopLooping() {
    std::lock_guard lock(mutex_);
    const int current = ready_.empty() ? lap_ : ready_.front().lap;
    if (lap_ == current) return;  // the decoder is still in this lap and stops at its end
    while (!ready_.empty() && ready_.back().lap != current) {
        readyFrames_ -= int64_t(ready_.back().samples.size() / kMixChannels - ready_.back().used);
        ready_.pop_back();
    }
    // The decoder had gone on into the next lap: this lap ends with what is ready.
    lap_ = current;
    readerDone_ = true;
    finished_ = true;
}

int SoundStream::MixInto(float* sum, int frames, float volume, int64_t& position, bool& ended) {
    std::lock_guard lock(mutex_);
    int done = 0;
    while (done < frames && !ready_.empty()) {
        Stretch& s = ready_.front();
        const size_t length = s.samples.size() / kMixChannels;
        const int n = int(std::min<size_t>(size_t(frames - done), length - s.used));
        const int16_t* src = s.samples.data() + s.used * kMixChannels;
        float* dst = sum + size_t(done) * kMixChannels;
        for (int i = 0; i < n * kMixChannels; ++i) dst[i] += float(src[i]) * volume;
        s.used += size_t(n);
        done += n;
        readyFrames_ -= n;
        position = s.start + int64_t(s.used);
        if (s.used == length) {
            ready_.pop_front();
            if (!ready_.empty()) position = ready_.front().start;
        }
    }
    ended = finished_ && ready_.empty();
    return done;
}

int64_t SoundStream::readyFrames() const {
    std::lock_guard lock(mutex_);
    return readyFrames_;
}

}  // namespace ts
