#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "video/VideoDecoder.h"

namespace ts {

class Clock;
class Stage;

// One thing a null decoder was asked to do. `at` is the clip time it concerns (the start of a
// play, the picture shown last at a pause or stop).
struct VideoEvent {
    enum class Kind { open, prepared, play, pause, stop };
    Kind kind;
    int64_t frame;     // the stage's frame count
    double time;       // unscaled stage time, seconds
    std::string clip;  // the clip's resource path, or its name when it has none
    double at;
};

// The headless video backend: decoders that read no picture but take the steps a real one
// would (preparation over `prepareSteps` frames, pictures numbered by the clip's frame rate,
// the clip's sound as a clip of the same length when it has a sound track) and record them.
class NullVideo {
public:
    explicit NullVideo(const Clock& clock) : clock_(clock) {}

    static NullVideo* Of(const Stage& stage);

    int prepareSteps = 1;  // Prepare calls, one a frame, until a clip is ready

    std::unique_ptr<VideoDecoder> Open(const VideoClip& clip, std::string& error);

    const std::vector<VideoEvent>& log() const { return log_; }
    void ClearLog() { log_.clear(); }
    // A clip matches by resource path or by name; an empty filter matches every clip.
    std::vector<VideoEvent> Events(VideoEvent::Kind kind, std::string_view clip = {}) const;

private:
    friend class NullVideoDecoder;
    void Record(VideoEvent::Kind kind, const std::string& clip, double at);

    const Clock& clock_;
    std::vector<VideoEvent> log_;
};

// The null video backend on the stage, and the decoder that reads video clips' headers.
void InstallNullVideo(Stage& stage);

}  // namespace ts
