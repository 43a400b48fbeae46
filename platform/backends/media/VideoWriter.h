#pragma once
// Video files through FFmpeg's libraries: pictures and sound in, a file any player plays out.
// By the file's extension: .mp4 is H.264 (MPEG-4 part 2 where this FFmpeg has no H.264
// encoder) with AAC; .webm is VP9 with Opus. Pictures are YUV 4:2:0; sound comes at any rate
// as interleaved float samples and is resampled for the encoder.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

namespace ts {

struct VideoSpec {
    int width = 640, height = 360;  // pixels; odd sizes lose their last row or column
    int fps = 60;
    int soundRate = 0;      // samples a second; 0: no sound track
    int soundChannels = 2;  // of the samples given
    std::string comment;    // the container's comment
    std::string container;  // "mp4" or "webm"; empty: by the file's extension
    bool reproducible = false;  // same input, same bytes: one thread, no versions or times
};

class VideoWriter {
public:
    // Opens `file` for writing (the header is written at once, so an unwritable place fails
    // here); empty with `error` said when it cannot.
    static std::unique_ptr<VideoWriter> Open(const std::filesystem::path& file, const VideoSpec& spec,
                                             std::string& error);
    // The picture encoder this FFmpeg offers for "mp4" or "webm"; empty when none.
    static std::string PictureEncoderName(const std::string& container);

    ~VideoWriter();
    VideoWriter(const VideoWriter&) = delete;
    VideoWriter& operator=(const VideoWriter&) = delete;

    // How a picture's pixels lie in memory, byte by byte.
    enum class Layout { rgb, rgba, bgra };
    // One picture, the next in time: rows of `width` pixels, `stride` bytes apart, the first
    // row at the top.
    bool AddPicture(const uint8_t* pixels, Layout layout, int stride);
    // `frames` sample frames of `soundChannels` interleaved floats in -1..1.
    bool AddSound(const float* samples, int64_t frames);
    // Flushes the encoders and writes the end of the file.
    bool Finish();

    const std::string& error() const { return error_; }

private:
    struct Impl;
    explicit VideoWriter(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
    std::string error_;
};

}  // namespace ts
