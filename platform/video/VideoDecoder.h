#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "audio/AudioClip.h"
#include "video/VideoClip.h"

namespace ts {

// One picture of a playing video.
struct VideoFrame {
    int width = 0, height = 0;        // pixels
    const uint8_t* pixels = nullptr;  // RGBA, 8 bits a channel, rows top first; null from a backend that shows nothing
    int pitch = 0;                    // bytes from one row to the next
    int64_t index = -1;               // the frame's number in the clip, from 0
};

enum class PrepareState { working, ready, failed };

// The contract of a backend's video decoder: one instance per clip being prepared or played,
// made by the backend's VideoOpener and destroyed when the player stops or changes clip
// (destruction stops any thread of its own and releases everything).
//
// - Prepare is called once per frame, on the frame thread, until it answers `ready` or
//   `failed`. A backend that decodes on its own thread only looks whether that thread is
//   done; one without threads (the web build) does one slice of work per call. `ready`
//   means FrameAt(0) can answer at once. After `failed`, error() says why.
// - info() is valid once ready: the decoder's own reading of the clip, which wins over the
//   clip's header values.
// - Play(from) and Pause() say whether pictures are wanted: decode ahead from `from` seconds,
//   or rest. Play after Pause continues from `from`, which the player gives.
// - FrameAt(seconds) is the picture to show at that time of the clip (clamped into it), on the
//   frame thread; the frame stays valid until the next call or destruction.
// - Sound() is the clip's own sound as an audio clip that the mixer can play in step with
//   the pictures (the core starts, pauses and stops it); null when the clip has none.
class VideoDecoder {
public:
    struct Info {
        double length = 0;  // seconds
        int width = 0, height = 0;
        double frameRate = 0;
    };

    virtual ~VideoDecoder() = default;
    virtual PrepareState Prepare() = 0;
    virtual const std::string& error() const = 0;
    virtual Info info() const = 0;
    virtual void Play(double fromSeconds) = 0;
    virtual void Pause() = 0;
    virtual const VideoFrame* FrameAt(double seconds) = 0;
    virtual std::shared_ptr<const AudioClip> Sound() = 0;
};

// Opens a clip for preparation; null, with `error` set, when its file cannot be opened.
using VideoOpener = std::function<std::unique_ptr<VideoDecoder>(const VideoClip& clip, std::string& error)>;

}  // namespace ts
