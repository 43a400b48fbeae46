/*
 * Steps the stage's tracked video players once a frame. Install hooks Tick into the input phase
 * with unscaled time, and Tick walks ticking_, a copy of active_, while Track and Untrack may
 * change active_. A player tracked during that walk gets its first step on the next Tick.
 */
#include "video/VideoSystem.h"

#include <algorithm>

#include "core/Stage.h"
#include "video/VideoPlayer.h"

namespace ts {

VideoSystem* VideoSystem::Of(const Stage& stage) { return stage.service<VideoSystem>(); }

VideoSystem& VideoSystem::Install(Stage& stage, VideoOpener opener) {
    // Returning early also avoids a second phase callback, which would step players twice a frame.
    if (VideoSystem* existing = Of(stage)) return *existing;
    VideoSystem& v = stage.SetService(std::make_unique<VideoSystem>(std::move(opener)));
    stage.OnPhase(FramePhase::input, [&v, &stage] { v.Tick(stage.clock().unscaledDeltaTime()); });
    return v;
}

void VideoSystem::Track(VideoPlayer& player) {
    if (std::find(active_.begin(), active_.end(), &player) == active_.end()) active_.push_back(&player);
}

void VideoSystem::Untrack(VideoPlayer& player) {
    std::erase(active_, &player);
    // Nulled rather than erased, so the index of a running Tick stays valid.
    std::replace(ticking_.begin(), ticking_.end(), &player, static_cast<VideoPlayer*>(nullptr));
}

bool VideoSystem::playing() const {
    return std::any_of(active_.begin(), active_.end(), [](const VideoPlayer* p) { return p->isPlaying(); });
}

void VideoSystem::Tick(double seconds) {
    // Notifications may start, stop or destroy players: step a copy, skipping the ones that left.
    ticking_ = active_;
    for (size_t i = 0; i < ticking_.size(); ++i)
        if (VideoPlayer* p = ticking_[i]) p->Step(seconds);
    ticking_.clear();
}

}  // namespace ts
