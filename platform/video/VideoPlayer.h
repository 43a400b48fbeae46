#pragma once
#include <memory>
#include <string>

#include "audio/AudioMixer.h"
#include "core/Component.h"
#include "reflect/Enum.h"
#include "reflect/Hook.h"
#include "render/Camera.h"
#include "render/DrawSource.h"
#include "video/VideoDecoder.h"

namespace ts {

class AudioSystem;
class VideoSystem;

// How a video's picture is laid over the stage: `cover` fills the whole view of the target
// camera (cropping what does not fit), `fit` shows the whole picture (with bars).
TS_ENUM(VideoRenderMode, cover, fit)

// Plays a video clip over the stage.
//
// - Prepare is asynchronous: `prepared` fires on a later frame, at the start of that frame,
//   on the frame thread (also when the clip was prepared already). Play on a clip that is not
//   prepared prepares it and starts once ready.
// - Time runs on the frame clock in real seconds. When it reaches the clip's length,
//   `clipEnded` fires in that frame's step; a looping player starts over, any other stops
//   playing and keeps its last picture until Stop.
// - Stop releases the decoder: time 0, not prepared. Assigning another `clip` or `url`
//   does the same. Deactivating the player stops it.
// - The source is `clip`, or else `url`, a resource path inside the stage folder. A player
//   with neither, a url that is not there, or a file the backend cannot open logs an error
//   naming it and stays unprepared.
// - The clip's own sound plays on the player's object at `volume`, with the pictures.
// - Both notifications pass the player itself as their argument.
// - While it has a picture (playing, paused, or at the end of its clip), the picture covers
//   the target camera's view (the main camera's when none is set) above the canvases up to
//   `sortingOrder`; with a target camera that is gone or inactive, nothing is shown.
class VideoPlayer : public Component, public DrawSource {
public:
    const TypeInfo& type() const override;
    static const TypeInfo& StaticType();
    VideoPlayer() = default;
    ~VideoPlayer() override;

    std::shared_ptr<VideoClip> clip;
    std::string url;
    bool loop = false;
    bool playOnActivate = false;
    float volume = 1;  // of the clip's own sound, 0..1
    VideoRenderMode renderMode = VideoRenderMode::fit;
    Ref<Camera> targetCamera;
    int sortingOrder = 0;  // drawn over canvases of this sorting order and lower
    Hook prepared;
    Hook clipEnded;

    void Prepare();
    void Play();
    void Pause();
    void Stop();

    bool isPrepared() const { return ready_; }
    bool isPlaying() const { return playing_; }
    double time() const { return time_; }  // seconds into the clip
    double length() const;                 // seconds; 0 while nothing is prepared or known
    // The picture to show now; null when nothing is playing or paused on a picture.
    const VideoFrame* frame() const { return frame_; }

    void Submit(DrawContext& ctx) override;

protected:
    void OnActivate() override;
    void OnDeactivate() override;

private:
    friend class VideoSystem;
    void Step(double seconds);
    void Reconcile();  // another clip or url releases the current one
    void Release();
    void StartPlaying();
    void StopSound();

    VideoSystem* system_ = nullptr;
    std::unique_ptr<VideoDecoder> decoder_;
    std::shared_ptr<VideoClip> openClip_;  // the clip the decoder has
    std::shared_ptr<VideoClip> openedAs_;  // `clip` when it was opened (empty: opened by url)
    std::string openedUrl_;
    VideoDecoder::Info info_;
    bool ready_ = false, playing_ = false, playWhenReady_ = false, announce_ = false;
    double time_ = 0;
    const VideoFrame* frame_ = nullptr;
    AudioSystem* audio_ = nullptr;  // while the clip's sound plays
    VoiceId sound_ = 0;
};

}  // namespace ts
