#pragma once
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "backends/media/VideoWriter.h"

namespace ts {

// A run recorded to a video file: the frames the stage renders and the sound the mixer plays,
// encoded on a thread of its own so that a frame only hands its pixels over. The frame thread waits
// when the encoder falls a few frames behind, so a slow machine records every frame in a bounded
// amount of memory.
class Recorder {
public:
    // Opens the file (an unwritable place fails here, before the run). Pictures are
    // `width` x `height` at `fps`; sound at `soundRate` with `channels`.
    static std::unique_ptr<Recorder> Start(const std::filesystem::path& file, int width, int height, int fps,
                                           int soundRate, int channels, std::string& error);
    ~Recorder();

    // A frame rendered at stage time `seconds`, tightly packed BGRA rows, taken by swapping
    // `bgra` for a buffer the encoder is done with; frames of another size are left out, said
    // once.
    void Picture(double seconds, std::vector<uint8_t>& bgra, int width, int height);
    void Sound(const int16_t* samples, size_t count);
    // Writes what is left and the end of the file; false with `error` when the file is not whole.
    bool Finish(std::string& error);

private:
    struct Job {
        bool picture = false;
        std::vector<uint8_t> pixels;  // picture: BGRA rows
        std::vector<float> sound;
    };
    Recorder(std::unique_ptr<VideoWriter> writer, int width, int height, int fps, int channels);
    void Work();
    Job TakeSpare();

    std::unique_ptr<VideoWriter> writer_;
    const int width_, height_, fps_, channels_;
    int64_t lastPicture_ = -1;  // in frames of `fps_`
    bool saidSize_ = false;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Job> queue_;
    std::vector<Job> spare_;  // done with, kept for their buffers
    bool finishing_ = false;
    bool failed_ = false;
    std::thread worker_;
};

}  // namespace ts
