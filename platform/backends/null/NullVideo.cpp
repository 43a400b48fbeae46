/*
 * Plays video without reading a picture: each decoder answers from the clip's header values and
 * writes what it was asked to do into one log. VideoSystem opens decoders through the callback
 * given at installation, which leads to NullVideo::Open, and each decoder reports back through
 * Record, which stamps the entry with the stage's clock. The recorder must outlive its decoders,
 * because even their destructors write to it. Events filters the log afterwards.
 */
#include "backends/null/NullVideo.h"

#include <algorithm>
#include <cmath>

#include "backends/null/VideoProbe.h"
#include "content/PackedStage.h"
#include "content/Resources.h"
#include "core/Stage.h"
#include "video/VideoSystem.h"

namespace ts {

class NullVideoDecoder : public VideoDecoder {
public:
    NullVideoDecoder(NullVideo& recorder, const VideoClip& clip)
        : recorder_(recorder),
          label_(clip.resourcePath.empty() ? clip.name : clip.resourcePath),
          stepsLeft_(recorder.prepareSteps) {
        info_ = {clip.length, clip.width, clip.height, clip.frameRate};
        frame_.width = clip.width;
        frame_.height = clip.height;
        if (clip.hasSound) {
            auto sound = std::make_shared<AudioClip>();
            sound->name = clip.name;
            sound->resourcePath = clip.resourcePath;
            sound->length = clip.length;
            sound->channels = 2;
            sound->frequency = 48000;
            sound_ = sound;
        }
        recorder_.Record(VideoEvent::Kind::open, label_, 0);
    }
    ~NullVideoDecoder() override { recorder_.Record(VideoEvent::Kind::stop, label_, shown_); }

    PrepareState Prepare() override {
        // With prepareSteps at 3 the calls answer working, working, ready; at 1 or less the first
        // call is ready. The count is copied at construction, so a later change reaches only
        // decoders opened after it.
        if (--stepsLeft_ > 0) return PrepareState::working;
        // Further calls stay ready, and ready_ keeps this entry to one per decoder.
        if (!ready_) recorder_.Record(VideoEvent::Kind::prepared, label_, 0);
        ready_ = true;
        return PrepareState::ready;
    }
    const std::string& error() const override { return error_; }
    Info info() const override { return info_; }
    void Play(double from) override { recorder_.Record(VideoEvent::Kind::play, label_, from); }
    void Pause() override { recorder_.Record(VideoEvent::Kind::pause, label_, shown_); }
    const VideoFrame* FrameAt(double seconds) override {
        // Kept for the pause and stop entries. In a 2 second clip at 25 frames per second, 1.5
        // gives index 37 and -1 is clamped to 0.
        shown_ = std::clamp(seconds, 0.0, info_.length);
        frame_.index = int64_t(std::floor(shown_ * info_.frameRate));
        return &frame_;
    }
    std::shared_ptr<const AudioClip> Sound() override { return sound_; }

private:
    NullVideo& recorder_;
    std::string label_;
    int stepsLeft_;
    bool ready_ = false;
    std::string error_;  // the null decoder does not fail once open
    Info info_;
    VideoFrame frame_;
    double shown_ = 0;
    std::shared_ptr<const AudioClip> sound_;
};

NullVideo* NullVideo::Of(const Stage& stage) { return stage.service<NullVideo>(); }

std::unique_ptr<VideoDecoder> NullVideo::Open(const VideoClip& clip, std::string& error) {
    if (!clip.file.empty() && !IsContentFile(clip.file)) {
        error = "the file is no longer there";
        return nullptr;
    }
    return std::make_unique<NullVideoDecoder>(*this, clip);
}

void NullVideo::Record(VideoEvent::Kind kind, const std::string& clip, double at) {
    log_.push_back({kind, clock_.frameCount(), clock_.unscaledTime(), clip, at});
}

std::vector<VideoEvent> NullVideo::Events(VideoEvent::Kind kind, std::string_view clip) const {
    std::vector<VideoEvent> out;
    for (const VideoEvent& e : log_) {
        std::string_view label = e.clip;
        // Without a slash rfind gives npos, and npos + 1 wraps to 0, so the whole label is the
        // stem.
        std::string_view stem = label.substr(label.rfind('/') + 1);
        if (e.kind == kind && (clip.empty() || label == clip || stem == clip)) out.push_back(e);
    }
    return out;
}

void InstallNullVideo(Stage& stage) {
    // A stage that has a video system keeps it and gets neither the recorder nor ProbeVideo.
    if (VideoSystem::Of(stage)) return;
    NullVideo& recorder = stage.SetService(std::make_unique<NullVideo>(stage.clock()));
    VideoSystem::Install(stage,
                         [&recorder](const VideoClip& clip, std::string& error) { return recorder.Open(clip, error); });
    Resources::Install(stage).SetDecoder<VideoClip>(ProbeVideo);
}

}  // namespace ts
