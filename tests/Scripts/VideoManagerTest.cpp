/*
 * Drives the video service through preloading, playing, stopping and skipping, on a stage whose
 * clips have known lengths. Most tests follow one path: a clip is preloaded, a short step prepares
 * it, playback blocks the stage's input, and the end or a skip gives it back. Input is judged by
 * the state of the raycasters and by real taps on a button that counts its clicks. Preparation and
 * follow-up operations need a step to happen, so the order of calls and steps matters.
 */
#include <gtest/gtest.h>

#include "Morvane.h"
#include "VideoManager.h"
#include "backends/null/NullInput.h"
#include "content/Resources.h"
#include "input/BackAction.h"
#include "support/Probe.h"
#include "support/StageFixture.h"

namespace ts::test {
namespace {

// A button on the stage's canvas, and the skip image on a canvas of its own, which the video
// service never switches off.
const char* kStage = R"({"objects": [
  {"name": "Main Camera", "tag": "MainCamera", "position": [0, 0, -10],
   "components": [{"type": "Camera"}, {"type": "Physics2DRaycaster"}]},
  {"name": "Sound", "components": [{"type": "AudioSource"}, {"type": "SoundManager", "audioSourceBgm": "Sound"}]},
  {"name": "Canvas", "rect": {}, "components": [{"type": "Canvas"}, {"type": "GraphicRaycaster"}], "children": [
    {"name": "Press", "rect": {"sizeDelta": [200, 200]},
     "components": [{"type": "Image"}, {"type": "Probe"},
                    {"type": "Button", "onClick": [{"target": "Canvas/Press", "op": "Add", "arg": 1}]}]}]},
  {"name": "Overlay", "rect": {}, "components": [{"type": "Canvas", "sortingOrder": 10}, {"type": "GraphicRaycaster"}],
   "children": [
    {"name": "Skip", "rect": {"anchorMin": [1, 1], "anchorMax": [1, 1], "pivot": [1, 1], "sizeDelta": [100, 100]},
     "active": false,
     "components": [{"type": "Image"}, {"type": "Button", "onClick": [{"target": "Video", "op": "Skip"}]}]}]},
  {"name": "Video", "components": [
    {"type": "VideoPlayer"},
    {"type": "VideoManager", "SkioImage": "Overlay/Skip", "graphicRaycaster": "Canvas:GraphicRaycaster",
     "physics2DRaycaster": "Main Camera:Physics2DRaycaster", "RandomScene1": "X"}]},
  {"name": "Device", "components": [{"type": "Morvane", "yzz": "Device/Yzz", "bgMeta": "Device/BgMeta"}],
   "children": [{"name": "Yzz"}, {"name": "BgMeta", "active": false}, {"name": "Line"}]}
]})";

// The tests share this fixture's stage description, but gtest builds a new fixture for each, so
// counters, clips and names start afresh.
class Videos : public ::testing::Test {
protected:
    // The first step lets the scripts start; clearing the log afterwards means that the counts in
    // the tests cover their own messages and not those of starting up.
    void SetUp() override {
        f.stage.Step(Stage::kFixedStep);
        f.log.Clear();
    }
    // Blocked means three things at once: the skip image is showing and both hit-testers are off.
    // If one of them is missing, the answer is false.
    bool Blocked() {
        return f.Find("Overlay/Skip").activeInHierarchy() && !video.graphicRaycaster->enabled &&
               !video.physics2DRaycaster->enabled;
    }
    // A tap on the stage's button: does it get through?
    bool TapReaches() {
        Probe& target = f.Get<Probe>("Canvas/Press");
        // Compared with the count before the tap, so the helper can be used several times in one
        // test.
        int before = target.count;
        NullPointer& p = NullPointer::Of(f.stage);
        // The press itself must succeed even while a video blocks the stage; what differs is
        // whether the button hears of it.
        EXPECT_TRUE(p.PressOn("Canvas/Press"));
        f.stage.Step(Stage::kFixedStep);
        p.Release();
        f.stage.Step(Stage::kFixedStep);
        return target.count > before;
    }
    // The numbers are lengths in seconds, and the steps in the tests are chosen against them.
    StageFixture f{kStage, {{"Video/X.mp4", 2.0}, {"Video/Xu.mp4", 1.0}, {"Video/TarnisredSkill2.mp4", 1.0}}};
    VideoManager& video = f.Get<VideoManager>("Video");
    VideoPlayer& player = f.Get<VideoPlayer>("Video");
};

TEST_F(Videos, PreloadedThenPlayedBlocksInputUntilTheEnd) {
    EXPECT_TRUE(TapReaches());
    video.PreloadVideo("Xu", false);
    f.stage.Step(0.1);
    EXPECT_TRUE(player.isPrepared());
    EXPECT_FALSE(player.isPlaying()) << "canPlay false waits to be told";
    video.PlayPreloadedVideo();
    EXPECT_TRUE(player.isPlaying());
    EXPECT_TRUE(Blocked());
    EXPECT_FALSE(TapReaches());
    // Xu lasts 1 s, so this step carries it to its end without a skip.
    f.stage.Step(1.0);
    EXPECT_FALSE(player.isPlaying());
    EXPECT_FALSE(Blocked());
    EXPECT_EQ(video.curName, "none");
    EXPECT_TRUE(TapReaches());
    EXPECT_EQ(f.log.Count(LogLevel::error), 0u);
}

TEST_F(Videos, PreparedWithCanPlayStartsByItself) {
    video.PlayVideo2("X");
    EXPECT_FALSE(player.isPlaying());
    f.stage.Step(0.1);
    EXPECT_TRUE(player.isPlaying());
    EXPECT_TRUE(f.log.Contains(LogLevel::info, "Video is preloaded and ready to play."));
    // The ready message is the only information logged, so preparing and starting add no other
    // line.
    EXPECT_EQ(f.log.Count(LogLevel::info), 1u);
}

TEST_F(Videos, PlayedBeforePreparationSaysSoAndStartsWhenReady) {
    video.PreloadVideo("X", false);
    // No step lies between preloading and playing, so the clip cannot be ready yet. The request is
    // reported as an error but still remembered: input is blocked at once and the video starts
    // when preparation ends.
    video.PlayPreloadedVideo();
    EXPECT_TRUE(f.log.Contains(LogLevel::error, "Video is not prepared or preloaded."));
    EXPECT_TRUE(Blocked());
    EXPECT_FALSE(player.isPlaying());
    f.stage.Step(0.1);
    EXPECT_TRUE(player.isPlaying());
}

TEST_F(Videos, AMissingVideoLeavesInputOn) {
    video.PreloadVideo("Nothing", false);
    video.PlayPreloadedVideo();
    // Unlike a clip that is merely not ready, one that was not found must not block input, or the
    // player would wait behind a video that never comes. It is passed over without a log entry.
    EXPECT_FALSE(Blocked());
    EXPECT_EQ(video.preloadedVideoClip, nullptr);
    EXPECT_TRUE(f.log.entries().empty());
    EXPECT_TRUE(TapReaches());
}

TEST_F(Videos, AVideoThatNeverPlaysCanStillBeLeft) {
    // Preloaded as a clip whose name has no file under "Video/": the retry by name finds nothing.
    auto clip = std::make_shared<VideoClip>(*Resources::Of(f.stage)->Load<VideoClip>("Video/X"));
    // The clip is a copy, so renaming it leaves the loaded resource with its own name.
    clip->name = "Orphan";
    video.PreloadVideo(clip, false);
    video.PlayPreloadedVideo();
    f.stage.Step(0.1);
    // The state to escape from: input is off, yet no video is running whose end would turn it on
    // again.
    ASSERT_TRUE(Blocked());
    ASSERT_FALSE(player.isPlaying());

    NullPointer& p = NullPointer::Of(f.stage);  // the skip image answers with the hit-testers off
    ASSERT_TRUE(p.PressOn("Overlay/Skip"));
    f.stage.Step(Stage::kFixedStep);
    p.Release();
    f.stage.Step(Stage::kFixedStep);
    EXPECT_FALSE(Blocked());

    video.PreloadVideo(clip, false);  // and the back action leaves it too
    video.PlayPreloadedVideo();
    ASSERT_TRUE(Blocked());
    // The request is answered in the next frame, so a step is needed before the result can be
    // seen.
    BackAction::Of(f.stage)->Request();
    f.stage.Step(Stage::kFixedStep);
    EXPECT_FALSE(Blocked());
}

TEST_F(Videos, WaitToPlayStartsThePreloadedVideoAfterItsTime) {
    video.PreloadVideo("Xu", false);
    // waitToPlay is a routine and has to be handed to StartRoutine to run. At 0.45 s the clip is
    // prepared but the wait of 0.5 is not over; at 0.55 s it is.
    video.StartRoutine(video.waitToPlay(0.5f));
    f.stage.Step(0.45);
    EXPECT_TRUE(player.isPrepared());
    EXPECT_FALSE(player.isPlaying());
    EXPECT_FALSE(Blocked());
    f.stage.Step(0.1);
    EXPECT_TRUE(player.isPlaying());
    EXPECT_TRUE(Blocked());
    EXPECT_EQ(f.log.Count(LogLevel::error), 0u) << "prepared by then";

    // Skipping also drops the preloaded clip, so the second wait runs out with nothing to start
    // and input stays on.
    video.Skip();
    video.StartRoutine(video.waitToPlay(0.2f));  // nothing preloaded since the stop: nothing
    f.stage.Step(0.3);
    EXPECT_FALSE(player.isPlaying());
    EXPECT_FALSE(Blocked());
}

TEST_F(Videos, FreeVideoCounterRuns1234234) {
    std::vector<int> counts;
    std::vector<bool> plays;
    for (int i = 0; i < 7; ++i) {
        // The count is read before the call and canPlayVideo after it, so each pair shows what one
        // call started from and what it decided. The first call, at count 1, only preloads; the
        // later ones may play. After 4 the count returns to 2 and not to 1, so the preload-only
        // call does not come round again until StopVideo resets the count.
        counts.push_back(video.count);
        video.PlayFreeVideo("X");
        plays.push_back(video.canPlayVideo);
    }
    EXPECT_EQ(counts, (std::vector<int>{1, 2, 3, 4, 2, 3, 4}));
    EXPECT_EQ(plays, (std::vector<bool>{false, true, true, true, true, true, true}));
    video.StopVideo();
    EXPECT_EQ(video.count, 1);
}

TEST_F(Videos, StoppingTheTarnisredSkillRestoresTheDeviceBackground) {
    Morvane& device = f.Get<Morvane>("Device");
    // Set by hand, since no doll is brought on here. The stage starts with BgMeta hidden and Line
    // showing, so a restored background is seen as both of them changing over.
    device.curXlineBg = &f.Find("Device/Line");
    video.PlayVideo2("Xu");
    f.stage.Step(0.1);
    video.Skip();
    EXPECT_FALSE(f.Find("Device/BgMeta").activeSelf()) << "any other video leaves them alone";
    EXPECT_TRUE(f.Find("Device/Line").activeSelf());

    video.PlayVideo2("TarnisredSkill2");
    f.stage.Step(0.1);
    video.Skip();
    EXPECT_TRUE(f.Find("Device/BgMeta").activeSelf());
    EXPECT_FALSE(f.Find("Device/Line").activeSelf());
}

TEST_F(Videos, EveryStopIsFollowedByTheNamedOperation) {
    // The operation is looked up by its name after a stop, so a plain string decides what follows.
    video.EventName = "NextVideo";
    video.Skip();  // nothing plays: the follow-up still comes, on the next frame
    EXPECT_FALSE(player.isPlaying());
    f.stage.Step(Stage::kFixedStep);
    EXPECT_EQ(video.curName, "X") << "NextVideo prepared RandomScene1";
    // NextVideo has only prepared X at this point; this step is what lets it start.
    f.stage.Step(0.1);
    EXPECT_TRUE(player.isPlaying());
    // X lasts 2 s, so this second does not reach its end and no further stop calls NextVideo
    // again.
    f.stage.Step(1.0);
    // "SetWhite" names no operation of the service: one warning, nothing else.
    EXPECT_EQ(f.log.Count(LogLevel::warning), 1u);
    EXPECT_TRUE(f.log.Contains(LogLevel::warning, "'VideoManager' has no operation named 'SetWhite'"));

    // With no name set, nothing follows the stop. The 0.1 s step would be long enough for a
    // follow-up video to be prepared and start, as it was above.
    video.EventName.clear();
    video.StopVideo();
    f.stage.Step(0.1);
    EXPECT_FALSE(player.isPlaying());
}

}  // namespace
}  // namespace ts::test
