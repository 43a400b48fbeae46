/*
 * Prepares a video clip in small steps, then keeps the picture due at a given time ready to draw.
 * With threads, the first Prepare starts a worker that runs the steps and then fills a short
 * queue, from which FrameAt takes pictures under the mutex; without, the same work runs inside
 * Prepare and FrameAt. Finish hands the results to the frame thread, and until it has succeeded
 * Play does nothing and FrameAt gives null. Play requests a seek by a flag, which the decoding
 * side carries out.
 */
#include "backends/sdl/FfmpegDecoder.h"

#include <SDL_thread.h>

#include <algorithm>
#include <climits>
#include <cmath>

#include "backends/sdl/PcmClip.h"
#include "content/FileArrival.h"

namespace ts {
namespace {
constexpr int kSoundSliceFrames = 48;  // sound frames decoded per preparation step: about a second
constexpr size_t kAhead = 3;           // pictures decoded ahead while playing
constexpr size_t kSpare = 2;           // picture buffers kept for reuse
constexpr int kSlicePictures = 4;      // without threads: pictures decoded per frame at most
constexpr int kCodecThreads = 2;       // FFmpeg's own decoding threads, with threads
constexpr double kDueSlack = 1e-6;     // seconds
constexpr double kSeekAhead = 1;       // seconds: a jump forward further than this seeks
}  // namespace

std::shared_ptr<VideoClip> ProbeVideoFile(const std::filesystem::path& file, std::string& error) {
    PictureReader reader;
    // Must come before Open, which reads this flag to choose how a packed file is opened.
    reader.LookOnly();
    if (!reader.Open(file, 1, error)) return nullptr;
    auto clip = std::make_shared<VideoClip>();
    clip->file = file;
    clip->length = float(reader.length());
    clip->width = reader.width();
    clip->height = reader.height();
    clip->frameRate = float(reader.frameRate());
    clip->hasSound = reader.hasSound();
    return clip;
}

std::unique_ptr<ProbedVideo> ProbeVideoAhead(const std::filesystem::path& file) {
    auto probed = std::make_unique<ProbedVideo>();
    probed->clip = ProbeVideoFile(file, probed->error);
    return probed;
}

FfmpegDecoder::FfmpegDecoder(const VideoClip& clip, VideoOptions options)
    : file_(clip.file), name_(clip.name), resourcePath_(clip.resourcePath), options_(options) {}

FfmpegDecoder::~FfmpegDecoder() {
    {
        // Set under the lock so that the worker cannot miss it between testing stop_ and falling
        // asleep.
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    wake_.notify_all();
    if (worker_.joinable()) worker_.join();
}

// Runs the step that step_ names and sets the next one; the sound step repeats until the track is
// whole, and a file without sound goes from open straight to firstPicture. Results stay in the
// work fields until Finish.
PrepareState FfmpegDecoder::PrepareSlice() {
    switch (step_) {
        case Step::open:
            FileArrival::AwaitWhole(file_);
            if (!pictures_.Open(file_, options_.threads ? kCodecThreads : 1, workError_)) return PrepareState::failed;
            step_ = pictures_.hasSound() ? Step::openSound : Step::firstPicture;
            return PrepareState::working;
        case Step::openSound: {
            // A step apart: each opening reads the file's start and decodes a few frames.
            std::string ignored;  // a sound track that cannot be read leaves the pictures to play silent
            step_ = soundReader_.Open(file_, ignored) ? Step::sound : Step::firstPicture;
            return PrepareState::working;
        }
        case Step::sound:
            if (soundReader_.Decode(kSoundSliceFrames, samples_)) {
                samples_.shrink_to_fit();  // grown by doubling: up to twice the sound, held while it plays
                step_ = Step::firstPicture;
            }
            return PrepareState::working;
        case Step::firstPicture: {
            // Decoded into current_, so FrameAt has a picture to show even before Play.
            if (!pictures_.Next(current_)) {
                workError_ = "no picture of the video can be decoded";
                return PrepareState::failed;
            }
            // Stands in when the file gives no length. With no sound either, the length is 0 and
            // FrameAt sets no upper bound.
            const double soundLength = double(samples_.size() / kMixChannels) / kMixRate;
            workInfo_ = {pictures_.length() > 0 ? pictures_.length() : soundLength, pictures_.width(),
                         pictures_.height(), pictures_.frameRate()};
            step_ = Step::done;
            return PrepareState::ready;
        }
        case Step::done:
            break;
    }
    return PrepareState::ready;
}

// Runs on the frame thread after the worker has set prepared_ and stopped touching these fields,
// so it takes no lock. The flag set here makes later Prepare calls return at once.
void FfmpegDecoder::Finish(PrepareState state) {
    if (state == PrepareState::failed) {
        failed_ = true;
        error_ = workError_;
        return;
    }
    ready_ = true;
    info_ = workInfo_;
    if (!samples_.empty()) {
        sound_ = std::make_shared<PcmClip>();
        sound_->name = name_;
        sound_->resourcePath = resourcePath_;
        sound_->samples = std::move(samples_);
        sound_->Describe();
    }
}

PrepareState FfmpegDecoder::Prepare() {
    if (ready_) return PrepareState::ready;
    if (failed_) return PrepareState::failed;
    PrepareState state;
    if (!options_.threads) {
        do state = PrepareSlice();
        while (options_.exact && state == PrepareState::working);
        if (state == PrepareState::working) return state;
    } else {
        if (!worker_.joinable()) worker_ = std::thread([this] { Work(); });
        std::unique_lock lock(mutex_);
        if (options_.exact) wake_.wait(lock, [&] { return prepared_; });
        if (!prepared_) return PrepareState::working;
        state = prepareResult_;
    }
    Finish(state);
    return state;
}

void FfmpegDecoder::Work() {
    // Below the frame thread, so that a picture decoded is never what keeps a frame waiting
    // (the codec's own threads, started from here, inherit it).
    SDL_SetThreadPriority(SDL_THREAD_PRIORITY_LOW);
    PrepareState state = PrepareState::working;
    while (state == PrepareState::working) {
        state = PrepareSlice();
        std::lock_guard lock(mutex_);
        if (stop_) return;
    }
    std::unique_lock lock(mutex_);
    prepared_ = true;
    prepareResult_ = state;
    wake_.notify_all();
    while (state == PrepareState::ready && !stop_) {
        if (seekPending_) {
            const double to = seekTo_;
            // Cleared before unlocking: a Play during the seek sets it again, and the loop then
            // seeks to the newer time.
            seekPending_ = false;
            lock.unlock();
            pictures_.Seek(to);
            lock.lock();
            continue;
        }
        // Sleeps at the clip's end, with the queue full, or while paused with nobody waiting.
        // Every wake goes back through the loop's tests, so a stray one does no harm.
        if (ended_ || ahead_.size() >= kAhead || !(playing_ || waiting_)) {
            wake_.wait(lock);
            continue;
        }
        Picture picture;
        if (!spare_.empty()) {
            picture = std::move(spare_.front());
            spare_.pop_front();
        }
        // Decoding runs unlocked so that FrameAt and Play are not held up by it.
        lock.unlock();
        const bool got = pictures_.Next(picture);
        lock.lock();
        if (seekPending_) continue;  // a picture from before the seek
        if (got)
            ahead_.push_back(std::move(picture));
        else
            ended_ = true;
        wake_.notify_all();
    }
}

void FfmpegDecoder::Play(double from) {
    if (!ready_) return;
    std::lock_guard lock(mutex_);
    playing_ = true;
    const double half = info_.frameRate > 0 ? 0.5 / info_.frameRate : 0;
    // Seeks for a jump back of more than half a picture or forward past kSeekAhead; anything
    // between is reached by decoding on. At 25 pictures a second with 2.00 showing, 1.99 goes on,
    // while 1.97 and 3.01 seek.
    if (from < current_.time - half || from > current_.time + kSeekAhead) {
        seekPending_ = true;
        seekTo_ = from;
        ended_ = false;
        haveNext_ = false;
        for (Picture& p : ahead_)
            if (spare_.size() < kSpare) spare_.push_back(std::move(p));
        ahead_.clear();
    }
    wake_.notify_all();
}

void FfmpegDecoder::Pause() {
    std::lock_guard lock(mutex_);
    playing_ = false;
}

void FfmpegDecoder::ShowDueOnThisThread(double seconds) {
    if (seekPending_) {
        seekPending_ = false;
        pictures_.Seek(seekTo_);
    }
    // Only decoding costs budget. With six pictures due and next_ empty, this call decodes four
    // and shows the fourth; the next call catches up.
    for (int budget = options_.exact ? INT_MAX : kSlicePictures; budget > 0;) {
        if (!haveNext_) {
            if (ended_) break;
            --budget;
            if (!pictures_.Next(next_)) {
                ended_ = true;
                break;
            }
            haveNext_ = true;
        }
        if (next_.time > seconds + kDueSlack) break;
        std::swap(current_, next_);
        haveNext_ = false;
    }
}

void FfmpegDecoder::ShowDueFromThread(double seconds) {
    std::unique_lock lock(mutex_);
    for (;;) {
        while (!ahead_.empty() && ahead_.front().time <= seconds + kDueSlack) {
            // The swap leaves the replaced picture at the queue's front, so its buffer can be
            // reused.
            std::swap(current_, ahead_.front());
            if (spare_.size() < kSpare) spare_.push_back(std::move(ahead_.front()));
            ahead_.pop_front();
        }
        // An exact run must see a picture not yet due, or the end, before it knows that current_
        // is the right one.
        if (!options_.exact || !ahead_.empty() || ended_) break;
        waiting_ = true;  // the worker decodes on, even paused, until the picture is there
        wake_.notify_all();
        wake_.wait(lock, [&] { return !ahead_.empty() || ended_; });
        waiting_ = false;
    }
    wake_.notify_all();
}

std::shared_ptr<const AudioClip> FfmpegDecoder::Sound() { return sound_; }

const VideoFrame* FfmpegDecoder::FrameAt(double seconds) {
    if (!ready_) return nullptr;
    // Without a known length the upper bound follows seconds, kept from going below 0 because
    // clamp needs its bounds in order.
    seconds = std::clamp(seconds, 0.0, info_.length > 0 ? info_.length : std::max(seconds, 0.0));
    if (options_.threads)
        ShowDueFromThread(seconds);
    else
        ShowDueOnThisThread(seconds);
    // Points into current_'s pixels, which a later FrameAt may swap away, so the frame holds until
    // the next call.
    frame_ = {current_.width, current_.height, current_.rgba.data(), current_.width * 4, current_.index};
    return &frame_;
}

}  // namespace ts
