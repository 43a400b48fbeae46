#pragma once
#include <cstdint>
#include <filesystem>
#include <istream>
#include <memory>
#include <string>
#include <vector>

extern "C" {
struct AVIOContext;
struct AVCodecContext;
struct AVFormatContext;
struct AVFrame;
struct AVPacket;
struct SwrContext;
struct SwsContext;
}

namespace ts {

// The text of an FFmpeg error code.
std::string AvError(int code);

// One decoded picture, RGBA 8 bits a channel, rows top first without padding.
struct Picture {
    std::vector<uint8_t> rgba;
    int width = 0, height = 0;
    double time = 0;     // seconds into the clip
    int64_t index = -1;  // the picture's number in the clip, from 0
};

// A media file opened on its best stream of one kind, with that stream's decoder. Every call
// is on one thread at a time.
class StreamReader {
public:
    StreamReader() = default;
    ~StreamReader();
    StreamReader(const StreamReader&) = delete;
    StreamReader& operator=(const StreamReader&) = delete;
    // Only a look at the file's headers follows: a packed stage's member is read where it lies,
    // neither waited for whole nor checked against its hash.
    void LookOnly() { lookOnly_ = true; }

protected:
    // `kind` is an AVMediaType. False, with `error` set, when the file or the stream cannot
    // be opened or decoded. `threads` 1 decodes on the calling thread only.
    bool OpenStream(const std::filesystem::path& file, int kind, int threads, std::string& error);
    // The next frame of the stream; false at its end (or where the file stops making sense).
    bool NextFrame();

private:
    bool OpenHeld(std::string& error);

protected:

    AVFormatContext* format_ = nullptr;
    AVIOContext* io_ = nullptr;  // a packed stage's member: read from `held_`
    std::unique_ptr<std::istream> held_;
    int64_t heldAt_ = 0, heldSize_ = 0;
    bool lookOnly_ = false;
    AVCodecContext* codec_ = nullptr;
    AVPacket* packet_ = nullptr;
    AVFrame* frame_ = nullptr;
    int stream_ = -1;
    bool draining_ = false;
};

// The pictures of a video file in order, converted to RGBA.
class PictureReader : public StreamReader {
public:
    ~PictureReader();

    bool Open(const std::filesystem::path& file, int threads, std::string& error);
    // The next picture; false at the end of the clip.
    bool Next(Picture& out);
    // From here on, Next starts with the picture showing `seconds` into the clip.
    void Seek(double seconds);

    double length() const { return length_; }        // seconds; 0 when the file does not say
    double frameRate() const { return frameRate_; }  // pictures per second; 0 when unknown
    int width() const;
    int height() const;
    bool hasSound() const { return hasSound_; }

private:
    SwsContext* scale_ = nullptr;
    double length_ = 0, frameRate_ = 0, timeBase_ = 0;
    int64_t start_ = 0;  // the stream's first timestamp
    double lastTime_ = -1;
    double skipUntil_ = -1;  // after a seek: pictures that end before this are passed over
    int64_t count_ = 0;
    bool hasSound_ = false;
};

// The sound track of a file, decoded to interleaved stereo 16-bit samples at the mix rate.
class SoundReader : public StreamReader {
public:
    ~SoundReader();

    bool Open(const std::filesystem::path& file, std::string& error);
    // Decodes up to `frames` more frames of the stream (a frame being a few thousand samples)
    // onto `samples`; true once the whole track is there.
    bool Decode(int frames, std::vector<int16_t>& samples);
    // From here on, Decode goes on with the sample `seconds` into the track (to the sample
    // where the file's timestamps say; from the start of the nearest packet where they do not).
    void Seek(double seconds);

private:
    void Convert(const uint8_t** in, int count, std::vector<int16_t>& samples);
    SwrContext* resample_ = nullptr;
    bool done_ = false;
    double seekedTo_ = -1;  // seconds: after a seek, until the first frame has placed it
    int64_t drop_ = 0;      // sample frames still to pass over after a seek
};

}  // namespace ts
