#pragma once
#include <map>
#include <memory>
#include <string>

#include "core/Component.h"
#include "input/PointerHitTester.h"
#include "render/Sprite.h"
#include "runtime/Routine.h"
#include "video/VideoPlayer.h"

namespace ts {

// Plays transformation and skill videos over the stage: prepared early, started at the
// moment they belong on screen. While one plays, both hit-testers are off and the skip image
// shows; the end of the clip, a skip, or the platform's back action restores them.
class VideoManager : public Component {
public:
    const TypeInfo& type() const override;
    static const TypeInfo& StaticType();

    inline static Ref<VideoManager> instance;

    Ref<VideoPlayer> videoPlayer;  // on this object, taken when created
    std::map<std::string, std::shared_ptr<VideoClip>> dictVideo;
    bool playRandomScenes = false;
    std::string RandomScene1;
    std::string RandomScene2;
    std::shared_ptr<Sprite> defaultImage;
    int count = 1;
    Ref<GameObject> SkioImage;
    std::shared_ptr<VideoClip> preloadedVideoClip;
    bool canPlayVideo = false;
    std::string curName;
    std::string EventName;
    Ref<PointerHitTester> graphicRaycaster;
    Ref<PointerHitTester> physics2DRaycaster;
    bool isPlaying = false;

    void PreloadVideo(const std::string& name, bool canPlay);
    void PreloadVideo(const std::shared_ptr<VideoClip>& videoClip, bool canPlay);
    void PlayPreloadedVideo();
    void PlayVideo2(const std::string& name);
    void PlayFreeVideo(const std::string& name);
    Routine waitToPlay(float time);
    void NextVideo();
    void StopVideo();
    void Skip();
    void Prepared(Ref<VideoPlayer> vp);

protected:
    void OnCreate() override;
    void OnFirstFrame() override;
    void OnFrame() override;

private:
    void OnVideoEnd(Ref<VideoPlayer> vp);
    void OnVideoPrepared(Ref<VideoPlayer> vp);
    void EndVideo();
    void Prepare(const std::shared_ptr<VideoClip>& clip, bool canPlay);
    void BlockInput(bool blocked);
    bool preparedHandlerAdded_ = false;
};

}  // namespace ts
