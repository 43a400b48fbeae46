#pragma once
#include <memory>
#include <string>
#include <vector>

#include "video/VideoDecoder.h"

namespace ts {

class Stage;
class VideoPlayer;

// The stage's video: the backend's way of opening clips, and the players that are preparing
// or playing. At the start of every frame each of them takes its step: preparation, the
// notifications, and the playing time on the frame clock.
class VideoSystem {
public:
    explicit VideoSystem(VideoOpener opener) : opener_(std::move(opener)) {}

    // Null until installed: a stage without video prepares nothing and says so.
    static VideoSystem* Of(const Stage& stage);
    // The first install wins; later ones are ignored.
    static VideoSystem& Install(Stage& stage, VideoOpener opener);

    std::unique_ptr<VideoDecoder> Open(const VideoClip& clip, std::string& error) const { return opener_(clip, error); }

    // Whether one of the stage's players is playing (not only preparing) a clip.
    bool playing() const;

    // Frame step: `seconds` of real time (videos play on, whatever the game's time scale).
    void Tick(double seconds);

private:
    friend class VideoPlayer;
    void Track(VideoPlayer& player);
    void Untrack(VideoPlayer& player);

    VideoOpener opener_;
    std::vector<VideoPlayer*> active_;  // in the order they began
    std::vector<VideoPlayer*> ticking_;
};

}  // namespace ts
