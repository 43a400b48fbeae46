/*
 * Loads a video clip, prepares the player with it, and starts it either when the player reports it
 * ready or later on request. Both preload calls end in Prepare, where canPlayVideo records which
 * of the two is wanted; OnVideoPrepared reads it, and PlayPreloadedVideo does the start. StopVideo
 * is the common way out and sets curName to "none", so a play request that comes after it does
 * nothing until another preload.
 */
#include "VideoManager.h"

#include "Morvane.h"
#include "content/Resources.h"
#include "core/Stage.h"
#include "input/BackAction.h"
#include "reflect/TypeBuilder.h"
#include "render/Camera.h"
#include "runtime/Log.h"

namespace ts {

const TypeInfo& VideoManager::StaticType() {
    static const TypeInfo t =
        TypeBuilder<VideoManager>("VideoManager")
            .Field("playRandomScenes", &VideoManager::playRandomScenes)
            .Field("RandomScene1", &VideoManager::RandomScene1)
            .Field("RandomScene2", &VideoManager::RandomScene2)
            .Field("defaultImage", &VideoManager::defaultImage)
            .Field("count", &VideoManager::count)
            .Field("SkioImage", &VideoManager::SkioImage)
            .Field("EventName", &VideoManager::EventName)
            .Field("graphicRaycaster", &VideoManager::graphicRaycaster)
            .Field("physics2DRaycaster", &VideoManager::physics2DRaycaster)
            .Field("curName", &VideoManager::curName)
            .Op("PreloadVideo", +[](VideoManager& v, std::string name) { v.PreloadVideo(name, false); })
            .Op("PlayPreloadedVideo", &VideoManager::PlayPreloadedVideo)
            .Op("PlayVideo2", &VideoManager::PlayVideo2)
            .Op("PlayFreeVideo", &VideoManager::PlayFreeVideo)
            .Op("waitToPlay", +[](VideoManager& v, float time) { v.StartRoutine(v.waitToPlay(time)); })
            .Op("NextVideo", &VideoManager::NextVideo)
            .Op("StopVideo", &VideoManager::StopVideo)
            .Op("Skip", &VideoManager::Skip)
            .Op("EndVideo", &VideoManager::EndVideo)
            .Op("Prepared", &VideoManager::Prepared)
            .Build();
    return t;
}
const TypeInfo& VideoManager::type() const { return StaticType(); }
TS_REGISTER_TYPE(VideoManager)

namespace {
// A value that holds no handle gives an empty reference.
Ref<VideoPlayer> PlayerOf(const Value& v) {
    const Handle* h = std::get_if<Handle>(&v);
    return h ? Ref<VideoPlayer>::FromHandle(*h) : Ref<VideoPlayer>();
}
}  // namespace

void VideoManager::OnCreate() {
    instance = this;
    videoPlayer = GetComponent<VideoPlayer>();
    dictVideo.clear();
    if (videoPlayer)
        videoPlayer->clipEnded.AddListener([self = Ref<VideoManager>(this)](const Value& v) {
            // This handler is not removed from the player here, so the reference is tested at each
            // call.
            if (self) self->OnVideoEnd(PlayerOf(v));
        });
}

void VideoManager::OnFirstFrame() {
    if (videoPlayer) videoPlayer->targetCamera = Camera::main();
}

void VideoManager::OnFrame() {
    // The way out that never depends on a hit-tester: the platform's back action.
    if (SkioImage && SkioImage->activeInHierarchy() && BackAction::Take()) StopVideo();
}

void VideoManager::PreloadVideo(const std::string& name, bool canPlay) {
    curName = name;
    Resources* r = Resources::Of(stage());
    // Names are given without the folder: "XcySkill1" loads "Video/XcySkill1".
    preloadedVideoClip = r ? r->Load<VideoClip>("Video/" + name) : nullptr;
    Prepare(preloadedVideoClip, canPlay);
}

void VideoManager::PreloadVideo(const std::shared_ptr<VideoClip>& videoClip, bool canPlay) {
    curName = videoClip ? videoClip->name : std::string();
    preloadedVideoClip = videoClip;
    Prepare(preloadedVideoClip, canPlay);
}

void VideoManager::Prepare(const std::shared_ptr<VideoClip>& clip, bool canPlay) {
    // The caller has already stored the null clip, which makes PlayPreloadedVideo return early;
    // the player itself keeps what it had.
    if (!clip) return;
    videoPlayer->clip = clip;
    videoPlayer->Prepare();
    canPlayVideo = canPlay;
    // Once: a handler added on every preload would play and log once per earlier preload.
    if (!preparedHandlerAdded_) {
        preparedHandlerAdded_ = true;
        videoPlayer->prepared.AddListener([self = Ref<VideoManager>(this)](const Value& v) {
            if (self) self->OnVideoPrepared(PlayerOf(v));
        });
    }
}

void VideoManager::OnVideoPrepared(Ref<VideoPlayer>) {
    // A clip preloaded with canPlay false waits for a separate PlayPreloadedVideo call.
    if (!canPlayVideo) return;
    PlayPreloadedVideo();
    Log::Info("Video is preloaded and ready to play.");
}

void VideoManager::PlayPreloadedVideo() {
    // Nothing starts while a clip is running, after StopVideo, or when the last preload found no
    // clip.
    if (videoPlayer->isPlaying() || curName == "none" || !preloadedVideoClip) return;
    if (videoPlayer->isPrepared()) {
        videoPlayer->Play();
    } else {
        // Not ready yet: the clip is prepared again with canPlay true, so OnVideoPrepared comes
        // back here once it is ready.
        PreloadVideo(curName, true);
        Log::Error("Video is not prepared or preloaded.");
    }
    // Input goes off in both cases, so it is already off while the clip is still being prepared.
    BlockInput(true);
}

// The skip image has to switch together with the hit-testers, because OnFrame takes the back
// action only while that image is active.
void VideoManager::BlockInput(bool blocked) {
    SkioImage->SetActive(blocked);
    graphicRaycaster->enabled = !blocked;
    physics2DRaycaster->enabled = !blocked;
}

void VideoManager::PlayVideo2(const std::string& name) { PreloadVideo(name, true); }

void VideoManager::PlayFreeVideo(const std::string& name) {
    PreloadVideo(name, count != 1);
    // From 1 the count runs 2, 3, 4 and then 2 again. Only a call made at 1 prepares without
    // playing, and StopVideo puts the count back to 1.
    count = count == 4 ? 2 : count + 1;
}

Routine VideoManager::waitToPlay(float time) {
    co_await Seconds(time);
    PlayPreloadedVideo();
}

void VideoManager::NextVideo() {
    Invoke("SetWhite", 1.0f);  // names no operation of this service: warned about once, then nothing
    playRandomScenes = false;
    PreloadVideo(RandomScene1, true);
}

void VideoManager::StopVideo() {
    if (!EventName.empty()) Invoke(EventName, 0.0001f);
    videoPlayer->Stop();
    videoPlayer->clip = nullptr;
    // Tested before curName is overwritten below, since the name is what tells that this clip was
    // the one on screen.
    if (curName == "TarnisredSkill2") {
        Morvane& device = *Morvane::instance;
        device.bgMeta->SetActive(true);
        device.curXlineBg->SetActive(false);
    }
    curName = "none";
    count = 1;
    BlockInput(false);
}

void VideoManager::Skip() { StopVideo(); }
void VideoManager::EndVideo() { StopVideo(); }
void VideoManager::OnVideoEnd(Ref<VideoPlayer>) { StopVideo(); }
void VideoManager::Prepared(Ref<VideoPlayer>) {}

}  // namespace ts
