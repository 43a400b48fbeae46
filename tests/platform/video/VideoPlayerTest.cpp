/*
 * Runs a video player component on a stage with the null backend and moves it along with
 * Stage::Step, so each result can be pinned to an exact frame. The fixture starts the stage with
 * one player and logs the frame number of its prepared and clipEnded events. A test sets a clip,
 * calls Prepare, Play, Pause or Stop, steps the clock, then compares the player's state with the
 * events NullVideo recorded. Preparation ends in a later step, so a test has to step before it can
 * expect a picture. The last test loads its players from stage text and a temporary folder
 * instead.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "backends/null/NullAudio.h"
#include "backends/null/NullBackend.h"
#include "backends/null/NullRender.h"
#include "backends/null/NullVideo.h"
#include "content/StageLoader.h"
#include "core/Stage.h"
#include "platform/content/TempFolder.h"
#include "render/Camera.h"
#include "render/Screen.h"
#include "runtime/Log.h"
#include "support/Probe.h"
#include "video/VideoPlayer.h"

namespace ts::test {
namespace {

using Kind = VideoEvent::Kind;

// Builds the clip in memory, with no file behind it. The name is what follows the last slash, so
// "Video/Xu" is named "Xu"; with no slash, npos + 1 wraps to 0 and the whole path is the name.
// Tests compute with the fixed 1280 x 720 size and 30 pictures a second.
std::shared_ptr<VideoClip> Clip(const std::string& path, float seconds, bool sound = false) {
    auto c = std::make_shared<VideoClip>();
    c->resourcePath = path;
    c->name = path.substr(path.rfind('/') + 1);
    c->length = seconds;
    c->width = 1280;
    c->height = 720;
    c->frameRate = 30;
    c->hasSound = sound;
    return c;
}

struct VideoStage : ::testing::Test {
    VideoStage() {
        InstallNullBackend(stage);
        player = stage.CreateObject("Screen")->AddComponent<VideoPlayer>();
        stage.Play();
        video = NullVideo::Of(stage);
        player->prepared.AddListener([this](const Value&) { preparedAt.push_back(stage.clock().frameCount()); });
        player->clipEnded.AddListener([this](const Value&) { endedAt.push_back(stage.clock().frameCount()); });
    }
    // The stage clock's frame count, not to be confused with player->frame(), which is the current
    // picture or null.
    int64_t frame() const { return stage.clock().frameCount(); }

    // Declared before the stage, so it is constructed first and destroyed last and captures for
    // the stage's whole life.
    LogCapture log;
    Stage stage;
    VideoPlayer* player;
    NullVideo* video;
    std::vector<int64_t> preparedAt, endedAt;
};

TEST_F(VideoStage, PreparedAndEndOfClipArriveOnLaterFramesOnTheFrameClock) {
    player->clip = Clip("Video/X", 2, true);
    player->Prepare();
    EXPECT_FALSE(player->isPrepared());
    EXPECT_TRUE(preparedAt.empty());
    // Taken after Prepare and before the step, so asked + 1 means the very next frame.
    const int64_t asked = frame();
    stage.Step(Stage::kFixedStep);
    EXPECT_EQ(preparedAt, std::vector<int64_t>{asked + 1});
    EXPECT_TRUE(player->isPrepared());
    EXPECT_FALSE(player->isPlaying());

    stage.clock().setTimeScale(0);  // a frozen game does not hold the video
    player->Play();
    ASSERT_NE(player->frame(), nullptr);
    EXPECT_EQ(player->frame()->index, 0);
    EXPECT_TRUE(NullAudio::Of(stage)->WasStarted("Video/X", "Screen", 1));  // the clip's own sound
    const int64_t started = frame();
    // One second at 30 pictures a second reaches picture 30, although the time scale is 0.
    stage.Step(1);
    EXPECT_NEAR(player->time(), 1.0, 1e-6);
    EXPECT_EQ(player->frame()->index, 30);
    EXPECT_TRUE(endedAt.empty());
    stage.Step(1);
    // The two-second clip ends 120 frames after Play, as a second of stepping is 60 frames.
    EXPECT_EQ(endedAt, std::vector<int64_t>{started + 120});
    EXPECT_FALSE(player->isPlaying());
    EXPECT_EQ(player->time(), 2.0);
    EXPECT_EQ(NullAudio::Of(stage)->Sounding("Screen").size(), 0u);
    ASSERT_EQ(video->Events(Kind::play, "X").size(), 1u);
    EXPECT_EQ(video->Events(Kind::prepared, "Video/X").size(), 1u);
    EXPECT_EQ(video->Events(Kind::stop).size(), 0u);  // the last picture stays until Stop

    // Another second past the end must not announce the end again.
    stage.Step(1);
    EXPECT_EQ(endedAt.size(), 1u);
}

// Play on an unprepared clip starts the preparation itself and is remembered until it is done.
// Asked at frame n with three steps to prepare, the clip is announced at n + 3 and starts in that
// same frame, with its time still at 0.
TEST_F(VideoStage, PlayBeforePreparationEndsStartsOnceReady) {
    // Has to be set before Play, which begins the preparation that it lengthens.
    video->prepareSteps = 3;
    player->clip = Clip("Video/Xu", 1);
    const int64_t asked = frame();
    player->Play();
    EXPECT_FALSE(player->isPlaying());
    stage.Step(2 * Stage::kFixedStep);
    EXPECT_FALSE(player->isPrepared());
    stage.Step(Stage::kFixedStep);
    EXPECT_EQ(preparedAt, std::vector<int64_t>{asked + 3});
    EXPECT_TRUE(player->isPlaying());
    EXPECT_EQ(player->time(), 0.0);
}

TEST_F(VideoStage, PreparingAPreparedClipAnnouncesItAgainNextFrame) {
    player->clip = Clip("Video/X", 1);
    player->Prepare();
    stage.Step(Stage::kFixedStep);
    player->Prepare();
    // Two requests in the same frame give one announcement: the count goes from 1 to 2, not to 3.
    // The single open event shows that the clip was not opened again.
    player->Prepare();
    EXPECT_EQ(preparedAt.size(), 1u);
    stage.Step(Stage::kFixedStep);
    EXPECT_EQ(preparedAt.size(), 2u);
    EXPECT_EQ(video->Events(Kind::open).size(), 1u);
}

TEST_F(VideoStage, ALoopingPlayerStartsOverAndSaysSoEachTime) {
    player->clip = Clip("Video/loop", 1);
    player->loop = true;
    player->Play();
    // The 2.5 s left after preparing pass the end of the one-second clip at 1 s and 2 s, which
    // gives two end events and leaves the time at 0.5 s.
    stage.Step(2.5f + Stage::kFixedStep);  // one frame to prepare
    EXPECT_EQ(endedAt.size(), 2u);
    EXPECT_TRUE(player->isPlaying());
    EXPECT_NEAR(player->time(), 0.5, 1e-6);
}

TEST_F(VideoStage, PauseKeepsTheTimeStopAndAnotherClipRelease) {
    player->clip = Clip("Video/A", 3);
    player->Play();
    stage.Step(1 + Stage::kFixedStep);
    player->Pause();
    stage.Step(1);
    EXPECT_NEAR(player->time(), 1.0, 1e-6);
    player->Play();
    // The newest play event carries the position it resumed from, not the start of the clip.
    EXPECT_NEAR(video->Events(Kind::play, "A").back().at, 1.0, 1e-6);

    player->clip = Clip("Video/B", 3);  // a new clip replaces the playing one
    player->Prepare();
    EXPECT_FALSE(player->isPlaying());
    EXPECT_EQ(player->time(), 0.0);
    // Preparing another clip releases the old one with its own stop event, without a call to Stop.
    EXPECT_EQ(video->Events(Kind::stop, "A").size(), 1u);

    // Stopping in the middle of a preparation still records a stop for B, and the pending
    // announcement is dropped.
    player->Stop();
    EXPECT_FALSE(player->isPrepared());
    EXPECT_EQ(player->frame(), nullptr);
    EXPECT_EQ(video->Events(Kind::stop, "B").size(), 1u);
    stage.Step(Stage::kFixedStep);
    EXPECT_EQ(preparedAt.size(), 1u);  // B was stopped before it was ready

    // After Stop the clip has to be prepared again, so one step is needed before B is playing.
    player->Play();
    stage.Step(Stage::kFixedStep);
    // Deactivating the object releases the clip as Stop does, hence the second stop event for B.
    player->gameObject().SetActive(false);
    EXPECT_FALSE(player->isPlaying());
    EXPECT_EQ(video->Events(Kind::stop, "B").size(), 2u);
}

// The handler runs while the player is still dealing with the end of its clip. The half-second
// clip ends midway through the one-second step, so the remaining frames run with a null clip.
// Reaching the end records no stop of its own, so the single stop event comes from the handler.
TEST_F(VideoStage, AnEndHandlerMayStopAndClearThePlayer) {
    player->clip = Clip("Video/X", 0.5f);
    player->clipEnded.AddListener([this](const Value&) {
        player->Stop();
        player->clip = nullptr;
    });
    player->Play();
    stage.Step(1);
    EXPECT_EQ(endedAt.size(), 1u);
    EXPECT_FALSE(player->isPrepared());
    EXPECT_EQ(video->Events(Kind::stop, "X").size(), 1u);
}

TEST_F(VideoStage, ThePictureCoversTheTargetCamerasViewWhileThereIsOne) {
    Screen::Of(stage) = Screen{1000, 1000};
    auto* camera = stage.CreateObject("Camera")->AddComponent<Camera>();
    player->targetCamera = camera;
    player->sortingOrder = 3;
    player->renderMode = VideoRenderMode::cover;
    player->clip = Clip("Video/X", 1);  // 1280 x 720
    // Reads the most recently drawn frame each time it is called, so a step is needed before a
    // change shows up.
    auto videoItems = [&] {
        std::vector<DrawItem> out;
        for (const DrawItem& item : NullRenderOut::Of(stage)->last().items)
            if (item.kind == DrawKind::videoFrame) out.push_back(item);
        return out;
    };
    player->Play();
    stage.Step(0.5f);
    ASSERT_EQ(videoItems().size(), 1u);
    DrawItem item = videoItems()[0];
    EXPECT_EQ(item.source.get(), player);
    EXPECT_EQ(item.layer, 3);
    EXPECT_NEAR(item.videoTime, player->time(), 1e-9);
    // 720 rows become 1000, so the width grows to about 1777.8 and x is about -388.9: the picture
    // is centred and overhangs both sides equally.
    const float w = 1280 * 1000 / 720.f;  // scaled until the height fills the screen
    EXPECT_NEAR(item.rect.x, (1000 - w) / 2, 1e-2f);
    EXPECT_NEAR(item.rect.width, w, 1e-2f);
    EXPECT_NEAR(item.rect.height, 1000, 1e-2f);

    // Changed while playing and picked up by the next frame. Here the rectangle is the whole
    // square screen, whatever the clip's proportions.
    player->renderMode = VideoRenderMode::fit;
    stage.Step(Stage::kFixedStep);
    EXPECT_EQ(videoItems()[0].rect, (Rect{0, 0, 1000, 1000}));

    camera->gameObject().SetActive(false);
    stage.Step(Stage::kFixedStep);
    EXPECT_TRUE(videoItems().empty());
    // The camera comes back on so that the empty list below is due to Stop and not to the camera.
    camera->gameObject().SetActive(true);
    player->Stop();
    stage.Step(Stage::kFixedStep);
    EXPECT_TRUE(videoItems().empty());
}

TEST(VideoPlayerStage, APlayerFromAStageFileFindsItsUrlAndCallsItsBindings) {
    TempFolder dir;
    // An MP4 box: a four-byte big-endian size that counts its own eight header bytes, the type,
    // then the body. The body "isom" gives a size of 12.
    auto box = [](std::string_view type, const std::string& body) {
        uint32_t n = uint32_t(8 + body.size());
        return std::string{char(n >> 24), char(n >> 16), char(n >> 8), char(n)} + std::string(type) + body;
    };
    // The time scale and the duration are both 0x3E8, which is 1000. The explicit length of 8 is
    // needed because the literal contains zero bytes, which would otherwise end the string at
    // once.
    std::string mvhd =
        box("mvhd", std::string(12, '\0') + std::string("\x00\x00\x03\xE8\x00\x00\x03\xE8", 8) + std::string(80, '\0'));
    dir.Write("Video/Intro.mp4", box("ftyp", "isom") + box("moov", mvhd));  // 1000 of 1000: 1 s
    LogCapture log;
    Stage stage;
    InstallNullBackend(stage);
    const char* text = R"({"objects": [
        {"name": "Screen", "components": [
          {"type": "VideoPlayer", "url": "Video/Intro", "playOnActivate": true, "renderMode": "fit",
           "prepared": [{"target": "Screen:Probe", "op": "Ping"}], "clipEnded": [{"target": "Screen:Probe", "op": "Add", "arg": 5}]},
          {"type": "Probe"}]},
        {"name": "Lost", "components": [{"type": "VideoPlayer", "url": "Video/Nowhere"}]},
        {"name": "Empty", "components": [{"type": "VideoPlayer"}]}]})";
    ASSERT_TRUE(LoadStageText(stage, text, "stage.json", dir.path()).loaded);
    // The journal is shared by every test in the process, so entries from earlier ones are dropped
    // before the stage plays.
    Journal().clear();
    stage.Play();
    // One frame to prepare and one second to play, enough for both bindings to fire: prepared
    // calls Ping, and clipEnded adds 5 to the count.
    stage.Step(1 + Stage::kFixedStep);
    EXPECT_EQ(std::count(Journal().begin(), Journal().end(), "Screen.Ping"), 1);
    EXPECT_EQ(stage.Find("Screen")->GetComponent<Probe>()->count, 5);
    EXPECT_EQ(stage.Find("Screen")->GetComponent<VideoPlayer>()->renderMode, VideoRenderMode::fit);

    stage.Find("Lost")->GetComponent<VideoPlayer>()->Play();
    EXPECT_TRUE(log.Contains(LogLevel::error, "video 'Video/Nowhere' not found"));
    stage.Find("Empty")->GetComponent<VideoPlayer>()->Prepare();
    EXPECT_TRUE(log.Contains(LogLevel::error, "nothing to prepare"));
}

}  // namespace
}  // namespace ts::test
