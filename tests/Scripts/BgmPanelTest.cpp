// The music panel on the null mixer: play, pause, resume, switching and seeking, the button's
// picture, and the mended cases (no track, a track that ended, tracks that share a name).
#include <gtest/gtest.h>

#include "BgmPanel.h"
#include "BgmSeekSlider.h"
#include "BgmTrackList.h"
#include "SetAudioName.h"
#include "backends/null/NullAudio.h"
#include "render/Sprite.h"
#include "support/StageFixture.h"
#include "ui/Text.h"

namespace ts::test {
namespace {

const char* kStage = R"({"objects": [
  {"name": "Music", "components": [
    {"type": "AudioSource"},
    {"type": "BgmPanel", "PlayButton": "Canvas/Play", "bgmSource": "Music"}]},
  {"name": "Canvas", "rect": {}, "components": [{"type": "Canvas"}], "children": [
    {"name": "Play", "rect": {}, "components": [{"type": "Image"}]},
    {"name": "A", "rect": {}, "components": [{"type": "SetAudioName", "audioClip": "Audio/Music/One/song"}],
     "children": [{"name": "Label", "rect": {}, "components": [{"type": "Text"}]}]},
    {"name": "B", "rect": {}, "components": [{"type": "SetAudioName", "audioClip": "Audio/Music/beat"}]},
    {"name": "Twin", "rect": {}, "components": [{"type": "SetAudioName", "audioClip": "Audio/Music/Two/song"}]},
    {"name": "Gone", "rect": {}, "components": [{"type": "SetAudioName"}]},
    {"name": "Steps", "rect": {}, "components": [
      {"type": "BgmTrackList", "entries": ["Canvas/A", "Canvas/Gone", "Canvas/B", "Canvas/Twin"]}]},
    {"name": "Seek", "rect": {"sizeDelta": [400, 40]}, "components": [
      {"type": "Slider"}, {"type": "BgmSeekSlider", "slider": "Canvas/Seek", "panel": "Music"}]}]}
]})";

class MusicPanel : public ::testing::Test {
protected:
    void SetUp() override { f.stage.Step(Stage::kFixedStep); }
    void Step(double seconds) {
        for (int i = 0; i < int(seconds * 60 + 0.5); ++i) f.stage.Step(Stage::kFixedStep);
    }
    std::string Button() {
        auto& sprite = f.Get<Image>("Canvas/Play").sprite;
        return sprite ? sprite->resourcePath : "";
    }
    double Position() { return f.Get<AudioSource>("Music").time(); }
    void Choose(const char* entry) { f.Get<SetAudioName>(entry).ToChangeBgm(); }

    StageFixture f{kStage,
                   {{"Audio/Music/One/song.wav", 20},
                    {"Audio/Music/beat.wav", 2},
                    {"Audio/Music/Two/song.wav", 20},
                    {"Image/UI/Play.png", 0, PngHeader(8, 8)},
                    {"Image/UI/Pause.png", 0, PngHeader(8, 8)}}};
    BgmPanel& panel = f.Get<BgmPanel>("Music");
};

TEST_F(MusicPanel, PlayPauseResumeAndTheButtonsPicture) {
    EXPECT_EQ(f.Get<Text>("Canvas/A/Label").text, "song");
    panel.PlayOrPause();  // no track on the channel yet: nothing at all
    EXPECT_FALSE(panel.isPlayBgm);
    EXPECT_EQ(Button(), "");

    Choose("Canvas/A");
    EXPECT_TRUE(panel.haveChanged);
    panel.PlayOrPause();
    EXPECT_TRUE(panel.isPlayBgm);
    EXPECT_EQ(Button(), "Image/UI/Pause");
    EXPECT_EQ(panel.lastAudioName, "song");
    Step(1);
    panel.PlayOrPause();
    EXPECT_EQ(Button(), "Image/UI/Play");
    const double paused = Position();
    EXPECT_NEAR(paused, 1, 0.05);
    Step(1);
    panel.SetBgmTime(5);  // paused: no effect, no warning
    panel.PlayOrPause();
    EXPECT_EQ(Button(), "Image/UI/Pause");
    EXPECT_NEAR(Position(), paused, 1e-6);  // resumed where it was
    EXPECT_EQ(f.audio().StartCount(), 1u);
    EXPECT_EQ(f.log.Count(LogLevel::warning), 0u);
}

TEST_F(MusicPanel, SwitchingTracks) {
    Choose("Canvas/A");
    panel.PlayOrPause();
    Step(0.5);
    Choose("Canvas/A");  // the one playing: it goes on
    EXPECT_EQ(f.audio().StartCount(), 1u);
    Choose("Canvas/Twin");  // same name, another folder: another track, started at once
    EXPECT_EQ(f.audio().StartCount("Audio/Music/Two/song"), 1u);
    EXPECT_NEAR(Position(), 0, 1e-6);
    panel.PlayOrPause();
    Choose("Canvas/B");  // while paused: chosen, started by the button from its beginning
    EXPECT_EQ(f.audio().StartCount("Audio/Music/beat"), 0u);
    panel.PlayOrPause();
    EXPECT_EQ(f.audio().StartCount("Audio/Music/beat"), 1u);
    EXPECT_FALSE(panel.haveChanged);
}

TEST_F(MusicPanel, KeepPlayOrPauseStartsOnlyATrackChosenWhilePlaying) {
    Choose("Canvas/A");
    panel.KeepPlayOrPause();  // not playing: a chosen track waits
    EXPECT_EQ(f.audio().StartCount(), 0u);
    panel.isPlayBgm = true;  // playing, as a stage may set it, with the chosen track not started
    panel.KeepPlayOrPause();
    EXPECT_EQ(f.audio().StartCount("Audio/Music/One/song"), 1u);
    EXPECT_FALSE(panel.haveChanged);
    EXPECT_EQ(Button(), "Image/UI/Pause");
    Step(1);
    Choose("Canvas/A");  // the track playing, chosen again: marked, and it goes on
    EXPECT_TRUE(panel.haveChanged);
    panel.KeepPlayOrPause();
    EXPECT_EQ(f.audio().StartCount(), 1u);
    EXPECT_NEAR(Position(), 1, 0.05);
}

TEST_F(MusicPanel, SeekingWhilePlaying) {
    Choose("Canvas/B");
    panel.SetBgmTime(1);  // not started: nothing to seek, and no clip length read
    panel.PlayOrPause();
    struct Case {
        float time;
        double expected;
        bool warned;
    };
    const Case cases[] = {{1.5f, 1.5, false}, {-0.1f, 1.5, true}, {2.5f, 1.5, true}, {0, 0, false}};
    for (const Case& c : cases) {
        f.log.Clear();
        panel.SetBgmTime(c.time);
        EXPECT_NEAR(Position(), c.expected, 1e-6) << c.time;
        EXPECT_EQ(f.log.Contains(LogLevel::warning, "指定的时间超出音频长度范围！"), c.warned) << c.time;
    }
    panel.SetBgmTime(2);  // exactly the length: accepted, and the track is over
    Step(0.1);
    EXPECT_FALSE(f.Get<AudioSource>("Music").isPlaying());
}

TEST_F(MusicPanel, ATrackThatEndedIsStartedAgainNotResumedInSilence) {
    Choose("Canvas/B");
    panel.PlayOrPause();
    Step(2.5);  // the two-second track ended, no loop
    EXPECT_TRUE(panel.isPlayBgm);
    EXPECT_EQ(Button(), "Image/UI/Play");  // what the button does now
    Choose("Canvas/B");  // the same track: it plays again
    EXPECT_EQ(f.audio().StartCount("Audio/Music/beat"), 2u);
    Step(2.5);
    panel.PlayOrPause();  // the button under the pause picture: plays it again too
    EXPECT_EQ(f.audio().StartCount("Audio/Music/beat"), 3u);
    EXPECT_EQ(Button(), "Image/UI/Pause");
    panel.PausePanelBgm();
    Step(2.5);
    panel.PlayOrPause();
    EXPECT_EQ(f.audio().Sounding("Music").size(), 1u);  // resumed: it is heard
    Step(2.5);
    panel.PausePanelBgm();  // paused after it ended: resume has nothing to hold, so it restarts
    panel.UnPausePanelBgm();
    EXPECT_EQ(f.audio().StartCount("Audio/Music/beat"), 4u);
    EXPECT_TRUE(panel.isPlayBgm);
}

TEST_F(MusicPanel, TheChannelsLoopDecidesWhatHappensAtTheEnd) {
    f.Get<AudioSource>("Music").loop = true;
    Choose("Canvas/B");
    panel.PlayOrPause();
    Step(2.5);
    EXPECT_NEAR(Position(), 0.5, 0.05);
    EXPECT_EQ(f.audio().StartCount(), 1u);
}

TEST_F(MusicPanel, NextAndPreviousGoRoundTheEntriesPassingOverATrackThatIsMissing) {
    auto& steps = f.Get<BgmTrackList>("Canvas/Steps");
    auto track = [&] { return f.Get<AudioSource>("Music").clip; };
    steps.Next();  // no track yet: the first entry
    EXPECT_EQ(track(), f.Get<SetAudioName>("Canvas/A").audioClip);
    panel.PlayOrPause();
    steps.Next();  // over the entry whose file is missing, and at once while playing
    EXPECT_EQ(track(), f.Get<SetAudioName>("Canvas/B").audioClip);
    EXPECT_EQ(f.audio().StartCount("Audio/Music/beat"), 1u);
    steps.Next();  // the other "song": told apart from the first by its clip
    EXPECT_EQ(track(), f.Get<SetAudioName>("Canvas/Twin").audioClip);
    steps.Next();
    EXPECT_EQ(track(), f.Get<SetAudioName>("Canvas/A").audioClip);
    steps.Previous();
    EXPECT_EQ(track(), f.Get<SetAudioName>("Canvas/Twin").audioClip);
    EXPECT_TRUE(f.Get<AudioSource>("Music").isPlaying());
}

TEST_F(MusicPanel, TheSeekSliderShowsThePositionAndMovesItPlayingOrPaused) {
    auto& slider = f.Get<Slider>("Canvas/Seek");
    Choose("Canvas/A");
    slider.SetValue(5);  // not started: there is nothing to move
    Step(0.1);
    EXPECT_FLOAT_EQ(slider.value(), 0);
    panel.PlayOrPause();
    Step(1);
    EXPECT_NEAR(slider.value(), 1, 0.05);
    EXPECT_FLOAT_EQ(slider.maxValue(), 20);
    slider.SetValue(12);
    Step(0.5);
    EXPECT_NEAR(Position(), 12.5, 0.05);
    EXPECT_NEAR(slider.value(), 12.5, 0.05);
    panel.PlayOrPause();  // paused
    slider.SetValue(4);
    Step(0.5);
    EXPECT_NEAR(Position(), 4, 0.01);
    EXPECT_FALSE(f.Get<AudioSource>("Music").isPlaying());
    panel.PlayOrPause();  // resumed where the slider put it
    Step(0.5);
    EXPECT_NEAR(Position(), 4.5, 0.05);
    EXPECT_EQ(f.log.Count(LogLevel::warning), 0u);
}

}  // namespace
}  // namespace ts::test
