/*
 * Passes pictures and sound to a worker thread that encodes them into a video file. Picture and
 * Sound queue jobs, Work takes them in order and feeds the writer, and finished jobs go to spare_
 * so that their buffers are used again. mutex_ guards the queue, the spares and the two end flags,
 * and one condition variable serves both directions. Finish joins the worker before it closes the
 * writer, so the two threads do not use the writer at once.
 */
#include "measure/Recorder.h"

#include <cmath>

#include "runtime/Log.h"

namespace ts {
namespace {
constexpr size_t kMostPending = 6;  // frames queued before the frame thread waits
}

std::unique_ptr<Recorder> Recorder::Start(const std::filesystem::path& file, int width, int height, int fps,
                                          int soundRate, int channels, std::string& error) {
    VideoSpec spec;
    spec.width = width;
    spec.height = height;
    spec.fps = fps;
    spec.soundRate = soundRate;
    spec.soundChannels = channels;
    std::unique_ptr<VideoWriter> writer = VideoWriter::Open(file, spec, error);
    if (!writer) return nullptr;
    return std::unique_ptr<Recorder>(new Recorder(std::move(writer), width, height, fps, channels));
}

Recorder::Recorder(std::unique_ptr<VideoWriter> writer, int width, int height, int fps, int channels)
    : writer_(std::move(writer)), width_(width), height_(height), fps_(fps), channels_(channels) {
    // Started in the body, once the members are initialized, because Work uses the queue and the
    // writer right away.
    worker_ = std::thread([this] { Work(); });
}

Recorder::~Recorder() {
    std::string ignored;
    // Destroying a std::thread that is still joinable would terminate the program, so an
    // unfinished recording is finished here.
    if (worker_.joinable()) Finish(ignored);
}

Recorder::Job Recorder::TakeSpare() {
    std::lock_guard lock(mutex_);
    if (spare_.empty()) return {};
    Job j = std::move(spare_.back());
    spare_.pop_back();
    return j;
}

void Recorder::Picture(double seconds, std::vector<uint8_t>& bgra, int width, int height) {
    if (width != width_ || height != height_) {
        if (!saidSize_) Log::Warning("the window changed size: the recording keeps its first size and leaves frames of other sizes out");
        saidSize_ = true;
        return;
    }
    // At 30 fps, 0.50 s is frame 15 and 0.51 s rounds to 15 as well, so the second picture is
    // dropped.
    const auto frame = int64_t(std::llround(seconds * fps_));
    if (frame <= lastPicture_) return;  // a window faster than the recording's rate
    lastPicture_ = frame;
    Job job = TakeSpare();
    job.picture = true;
    job.pixels.swap(bgra);
    std::unique_lock lock(mutex_);
    // Sound jobs count towards the limit too. A failed writer also ends the wait.
    changed_.wait(lock, [&] { return queue_.size() < kMostPending || failed_; });
    queue_.push_back(std::move(job));
    changed_.notify_all();
}

void Recorder::Sound(const int16_t* samples, size_t count) {
    if (count == 0) return;
    Job job = TakeSpare();
    job.picture = false;
    job.sound.resize(count);
    // Maps 16-bit samples to -1 up to just under 1: -32768 becomes -1.0 and 16384 becomes 0.5.
    for (size_t i = 0; i < count; ++i) job.sound[i] = float(samples[i]) / 32768.0f;
    // Sound does not wait for room, so the queue can grow past kMostPending.
    std::lock_guard lock(mutex_);
    queue_.push_back(std::move(job));
    changed_.notify_all();
}

void Recorder::Work() {
    for (;;) {
        Job job;
        {
            std::unique_lock lock(mutex_);
            changed_.wait(lock, [&] { return !queue_.empty() || finishing_; });
            // Finishing alone does not end the loop: jobs still queued are written first.
            if (queue_.empty()) return;
            job = std::move(queue_.front());
            queue_.pop_front();
        }
        // Runs outside the lock, so that the frame thread can queue while a job is encoded.
        const bool ok = job.picture ? writer_->AddPicture(job.pixels.data(), VideoWriter::Layout::bgra, width_ * 4)
                                    : writer_->AddSound(job.sound.data(), int64_t(job.sound.size() / size_t(channels_)));
        std::lock_guard lock(mutex_);
        if (!ok) failed_ = true;
        spare_.push_back(std::move(job));
        changed_.notify_all();
    }
}

bool Recorder::Finish(std::string& error) {
    {
        std::lock_guard lock(mutex_);
        finishing_ = true;
        changed_.notify_all();
    }
    worker_.join();
    const bool ok = !failed_ && writer_->Finish();
    if (!ok) error = writer_->error();
    return ok;
}

}  // namespace ts
