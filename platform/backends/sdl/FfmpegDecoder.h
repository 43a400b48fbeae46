#pragma once
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "backends/sdl/DecodeAhead.h"
#include "backends/sdl/FfmpegReaders.h"
#include "video/VideoDecoder.h"

namespace ts {

class PcmClip;

struct VideoOptions {
    // Prepare and decode on a thread of the decoder's own; without, in slices on the frame
    // thread (the web build's way).
    bool threads = true;
    // Wait for preparation and for each picture instead of showing what is there: for runs
    // whose stage clock is not the wall clock (headless), so that every run shows the same.
    bool exact = false;
};

// The video clip decoder of the FFmpeg backend: reads a clip's size, rate and length for the
// resource loader (ProbeVideoFile), and prepares and plays it for a player (FfmpegDecoder).
std::shared_ptr<VideoClip> ProbeVideoFile(const std::filesystem::path& file, std::string& error);

// A video file probed on a decoding thread (DecodeAhead), for the loader to take when a
// component first names it: probing reads the start of the file, milliseconds of work.
struct ProbedVideo : DecodeAhead::Decoded {
    std::shared_ptr<VideoClip> clip;  // null when the file cannot be read
    std::string error;
};
std::unique_ptr<ProbedVideo> ProbeVideoAhead(const std::filesystem::path& file);

// Preparation opens the file, decodes the whole sound track (it plays from the mixer like any
// clip) and the first picture. Playing decodes a few pictures ahead of the frame clock, by the
// same steps on either path.
class FfmpegDecoder : public VideoDecoder {
public:
    FfmpegDecoder(const VideoClip& clip, VideoOptions options);
    ~FfmpegDecoder() override;

    PrepareState Prepare() override;
    const std::string& error() const override { return error_; }
    Info info() const override { return info_; }
    void Play(double fromSeconds) override;
    void Pause() override;
    const VideoFrame* FrameAt(double seconds) override;
    std::shared_ptr<const AudioClip> Sound() override;

private:
    enum class Step { open, openSound, sound, firstPicture, done };
    PrepareState PrepareSlice();  // one bounded step of preparation
    void Finish(PrepareState state);
    void Work();  // the decoder's thread
    void ShowDueOnThisThread(double seconds);
    void ShowDueFromThread(double seconds);
    const VideoFrame* Current();

    const std::filesystem::path file_;
    const std::string name_, resourcePath_;  // the clip's, given to its sound
    const VideoOptions options_;
    // Preparation: the worker's (or the frame thread's, without threads) until `prepared_`.
    Step step_ = Step::open;
    PictureReader pictures_;
    SoundReader soundReader_;
    std::vector<int16_t> samples_;
    std::string workError_;
    Info workInfo_;
    // The frame thread's.
    std::string error_;
    Info info_;
    std::shared_ptr<PcmClip> sound_;
    bool ready_ = false, failed_ = false;
    Picture current_;
    VideoFrame frame_;
    Picture next_;  // without threads: decoded, not yet due
    bool haveNext_ = false;
    // Shared with the worker, under `mutex_`.
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Picture> ahead_, spare_;
    PrepareState prepareResult_ = PrepareState::working;
    bool prepared_ = false, playing_ = false, waiting_ = false, ended_ = false, stop_ = false;
    bool seekPending_ = false;
    double seekTo_ = 0;
    std::thread worker_;
};

}  // namespace ts
