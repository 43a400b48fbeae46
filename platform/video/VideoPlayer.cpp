/*
 * Plays a video by stepping its own clock and asking a decoder for the picture at that time.
 * Prepare opens the decoder and registers with the video system, Step finishes the preparation and
 * then advances the clock, and Submit draws the current picture. Play may come before the decoder
 * is ready; the request is remembered and honoured in Step. Release is the common way back to the
 * empty state, used by stopping, deactivation, failure and a changed source.
 */
#include "video/VideoPlayer.h"

#include <algorithm>
#include <cmath>

#include "audio/AudioSystem.h"
#include "content/AssetField.h"
#include "content/ResourceRoot.h"
#include "reflect/JsonText.h"
#include "reflect/TypeBuilder.h"
#include "runtime/Log.h"
#include "video/VideoSystem.h"

namespace ts {

const TypeInfo& VideoPlayer::StaticType() {
    static const TypeInfo t = TypeBuilder<VideoPlayer>("VideoPlayer")
                                  .Field("clip", &VideoPlayer::clip)
                                  .Field("url", &VideoPlayer::url)
                                  .Field("loop", &VideoPlayer::loop)
                                  .Field("playOnActivate", &VideoPlayer::playOnActivate)
                                  .Field("volume", &VideoPlayer::volume)
                                  .Field("renderMode", &VideoPlayer::renderMode)
                                  .Field("targetCamera", &VideoPlayer::targetCamera)
                                  .Field("sortingOrder", &VideoPlayer::sortingOrder)
                                  .Field("prepared", &VideoPlayer::prepared)
                                  .Field("clipEnded", &VideoPlayer::clipEnded)
                                  .Op("Prepare", &VideoPlayer::Prepare)
                                  .Op("Play", &VideoPlayer::Play)
                                  .Op("Pause", &VideoPlayer::Pause)
                                  .Op("Stop", &VideoPlayer::Stop)
                                  .Build();
    return t;
}
const TypeInfo& VideoPlayer::type() const { return StaticType(); }
TS_REGISTER_TYPE(VideoPlayer)

namespace {
// Frame steps add up in binary fractions: a clip of exactly 2 s ends after 120 steps of 1/60 s.
constexpr double kEndSlack = 1e-6;  // seconds
}  // namespace

VideoPlayer::~VideoPlayer() { Release(); }

double VideoPlayer::length() const {
    // The decoder's own reading wins once it is ready; until then, or when it reports no length,
    // the clip's header value serves.
    if (ready_ && info_.length > 0) return info_.length;
    return openClip_ ? openClip_->length : 0;
}

void VideoPlayer::Reconcile() {
    // The url matters only when the player was opened without a clip; with one, a changed url
    // leaves the decoder alone.
    if (decoder_ && (clip != openedAs_ || (!openedAs_ && url != openedUrl_))) Release();
}

void VideoPlayer::StopSound() {
    // A non-zero sound_ implies that audio_ is set, because StartPlaying starts a sound only after
    // checking it.
    if (sound_) audio_->mixer().Stop(sound_);
    sound_ = 0;
}

void VideoPlayer::Release() {
    StopSound();
    decoder_.reset();
    openClip_.reset();
    openedAs_.reset();
    openedUrl_.clear();
    ready_ = playing_ = playWhenReady_ = announce_ = false;
    time_ = 0;
    // The picture belongs to the decoder destroyed above, so the pointer must not outlive it.
    frame_ = nullptr;
    if (system_) system_->Untrack(*this);
}

void VideoPlayer::Prepare() {
    Reconcile();
    if (decoder_) {
        announce_ = announce_ || ready_;  // already prepared: say so again, on the next frame
        return;
    }
    // An assigned clip takes precedence over the url.
    std::shared_ptr<VideoClip> source = clip;
    if (!source && !url.empty()) {
        Resources* r = Resources::Of(stage());
        source = r ? r->Load<VideoClip>(url) : nullptr;
        if (!source) {
            Log::Error("video '" + Printable(url) + "' " + (r ? r->WhyMissing<VideoClip>(url) : "not found"), this);
            return;
        }
    }
    if (!source) {
        Log::Error("nothing to prepare: the video player has no clip and no url", this);
        return;
    }
    system_ = VideoSystem::Of(stage());
    if (!system_) {
        Log::Error("cannot prepare video '" + source->name + "': the stage has no video backend", this);
        return;
    }
    std::string error;
    decoder_ = system_->Open(*source, error);
    if (!decoder_) {
        Log::Error(source->file.string() + ": cannot be played: " + error, this);
        return;
    }
    openClip_ = source;
    // These two remember the fields as they were, not the clip that was resolved: opened by url,
    // openedAs_ stays null, which tells Reconcile to compare urls.
    openedAs_ = clip;
    openedUrl_ = url;
    system_->Track(*this);
}

void VideoPlayer::Play() {
    Reconcile();
    if (playing_) return;
    if (ready_) {
        StartPlaying();
        return;
    }
    Prepare();
    // Prepare may fail and leave no decoder, and then no start stays pending. If preparation is
    // already under way, Prepare returns early and the start is remembered.
    playWhenReady_ = decoder_ != nullptr;
}

void VideoPlayer::StartPlaying() {
    playing_ = true;
    playWhenReady_ = false;
    // Pause leaves time_ as it is, so playing again resumes from there.
    decoder_->Play(time_);
    frame_ = decoder_->FrameAt(time_);
    std::shared_ptr<const AudioClip> sound = decoder_->Sound();
    audio_ = AudioSystem::Of(stage());
    if (sound && audio_) {
        float v = std::isnan(volume) ? 0.f : std::clamp(volume, 0.f, 1.f);
        std::string channel = DescribeObject(&gameObject());
        // The sound track may be shorter than the pictures, so its start is held to its own
        // length.
        sound_ = audio_->mixer().Start({sound, std::min(time_, double(sound->length)), v, loop, channel});
    }
}

void VideoPlayer::Pause() {
    if (!playing_) return;
    playing_ = false;
    decoder_->Pause();
    StopSound();
}

void VideoPlayer::Stop() { Release(); }

void VideoPlayer::Step(double seconds) {
    if (!ready_) {
        PrepareState state = decoder_->Prepare();
        if (state == PrepareState::working) return;
        if (state == PrepareState::failed) {
            Log::Error(openClip_->file.string() + ": cannot be prepared: " + decoder_->error(), this);
            Release();
            return;
        }
        ready_ = true;
        info_ = decoder_->info();
        announce_ = true;
    }
    // Taken before the event, so playback started by a listener or by the pending request does not
    // advance in this step and its first picture is not skipped.
    const bool wasPlaying = playing_;
    if (announce_) {
        // Cleared before firing: a listener that calls Prepare sets it again, and that request
        // must survive for the next step.
        announce_ = false;
        Ref<VideoPlayer> self(this);
        prepared.Fire(Value(handle()));  // a listener may play, stop, change the clip or destroy it all
        // If a listener destroyed the player, no member may be touched from here on.
        if (!self) return;
        if (ready_ && playWhenReady_ && !playing_) StartPlaying();
    }
    if (!wasPlaying || !playing_) return;  // a start counts from the next frame

    time_ += seconds;
    const double len = length();
    if (time_ + kEndSlack < len) {
        frame_ = decoder_->FrameAt(time_);
        return;
    }
    if (loop && len > 0) {
        // Keeps the overshoot, so a 2 s clip at 2.01 s continues from 0.01 s.
        time_ = std::fmod(time_, len);
        // A time just short of the end passes through fmod unchanged; left there, it would count
        // as another end at the next step.
        if (time_ + kEndSlack >= len) time_ = 0;
        decoder_->Play(time_);
        if (sound_) audio_->mixer().Seek(sound_, time_);
    } else {
        time_ = len;
        playing_ = false;
        decoder_->Pause();
        StopSound();
    }
    frame_ = decoder_->FrameAt(time_);
    // Fired last, with the state already settled, because a listener may stop or destroy the
    // player.
    clipEnded.Fire(Value(handle()));
}

void VideoPlayer::Submit(DrawContext& ctx) {
    Camera* camera = targetCamera.empty() ? Camera::MainOf(stage()) : targetCamera.get();
    if (!frame_ || !camera || !camera->isActiveAndEnabled()) return;
    ctx.AddVideoFrame(*this, time_, sortingOrder);
    // The backend fits the picture inside the item's rectangle: to cover the screen, the
    // rectangle is the picture scaled until both sides reach the screen's edges.
    const Vector2 screen = ctx.screen();
    const float w = float(frame_->width), h = float(frame_->height);
    if (renderMode != VideoRenderMode::cover || w <= 0 || h <= 0) return;
    const float scale = std::max(screen.x / w, screen.y / h);
    // Adjusts the item just added, so nothing may be appended in between. A 640x480 picture on a
    // 1920x1080 screen has scale max(3, 2.25) = 3, giving 1920x1440 at y = -180, cut equally at
    // top and bottom.
    ctx.list().items.back().rect = {(screen.x - w * scale) / 2, (screen.y - h * scale) / 2, w * scale, h * scale};
}

void VideoPlayer::OnActivate() {
    if (playOnActivate) Play();
}

// Deactivation drops the decoder and the position, so a later activation prepares again from the
// start.
void VideoPlayer::OnDeactivate() { Release(); }

}  // namespace ts
