/*
 * Tests a sound service that plays effects on its own object's channel and music on a child's.
 * Effects start at once and their clips are kept by path, while music is loaded in the background
 * and starts on a later frame, so the music tests step the stage after PlayBGM. The null audio
 * backend records starts, stops and sounding voices per object, and the checks read them from
 * there.
 */
#include <gtest/gtest.h>

#include "SoundManager.h"
#include "backends/null/NullAudio.h"
#include "support/StageFixture.h"

namespace ts::test {
namespace {

const char* kStage = R"({"objects": [
  {"name": "Sound", "components": [
    {"type": "AudioSource"},
    {"type": "SoundManager", "audioSourceBgm": "Sound/Bgm"}],
   "children": [{"name": "Bgm", "components": [{"type": "AudioSource", "loop": true}]}]}
]})";

class SoundService : public ::testing::Test {
protected:
    // The lengths differ so that curLength tells which clip was used, and the song is long enough
    // not to end during a test.
    StageFixture f{kStage, {{"Audio/a.wav", 1.0}, {"Audio/b.wav", 0.5}, {"Audio/Bgm/song.wav", 10}}};
    SoundManager& sound = f.Get<SoundManager>("Sound");
};

TEST_F(SoundService, EffectsOverlapAndAClipLoadsOnce) {
    sound.PlaySound("Audio/a", 1);
    // Only 0.1 of the clip's 1.0 second has passed, so the first play is still sounding when the
    // second starts.
    f.stage.Step(0.1);
    sound.PlaySound("Audio/a", 1);
    EXPECT_EQ(f.audio().Sounding("Sound").size(), 2u);
    EXPECT_EQ(sound.dictAudio.size(), 1u);
    EXPECT_FLOAT_EQ(sound.curLength, 1.0f);
    EXPECT_FLOAT_EQ(sound.GetAudioLength("Audio/b"), 0.5f);
}

TEST_F(SoundService, MissingClipIsSilentAndRememberedAsEmpty) {
    sound.PlaySound("Audio/a", 1);
    sound.PlaySound("Audio/none", 1);
    // A failed play sets the length to 0 instead of keeping the 1.0 of the clip before it.
    EXPECT_EQ(sound.curLength, 0.f);
    EXPECT_EQ(f.audio().StartCount(), 1u);
    // The count is checked first because indexing the dictionary would itself create an empty
    // entry.
    ASSERT_EQ(sound.dictAudio.count("Audio/none"), 1u);
    EXPECT_EQ(sound.dictAudio["Audio/none"], nullptr);
    // A file appearing later is not looked up again: the empty entry stands.
    WriteWav(f.dir / "Audio/none.wav", 1);
    sound.PlaySound("Audio/none", 1);
    EXPECT_EQ(f.audio().StartCount(), 1u);
    EXPECT_TRUE(f.log.entries().empty());
}

TEST_F(SoundService, StopSoundCutsEveryOverlappingEffect) {
    sound.PlaySound("Audio/a", 1);
    sound.PlaySound("Audio/b", 1);
    sound.PlaySound("Audio/a", 1);
    sound.StopSound();
    EXPECT_TRUE(f.audio().Sounding("Sound").empty());
    // Two of the three voices share one clip, so stops are counted per play and not per clip.
    EXPECT_EQ(f.audio().Events(AudioEvent::Kind::stop, {}, "Sound").size(), 3u);
}

TEST_F(SoundService, EffectVolumeIsTheChannelsTimesThePlays) {
    sound.ChangeVolume(0.5f);
    sound.PlaySound("Audio/a", 1);
    sound.PlaySound("Audio/b", 0);
    // 0.5 times 1 gives 0.5. A play at volume 0 is still started and recorded, at 0.
    EXPECT_TRUE(f.audio().WasStarted("Audio/a", "Sound", 0.5f));
    EXPECT_TRUE(f.audio().WasStarted("Audio/b", "Sound", 0.f));
    sound.ChangeVolume(1);  // scales what is still sounding
    f.stage.Step(Stage::kFixedStep);
    EXPECT_FLOAT_EQ(f.audio().Sounding("Sound").front()->volume, 1.f);
}

TEST_F(SoundService, MusicLoadsOnALaterFramePausesAndResumes) {
    sound.PlayBGM("Audio/Bgm/song", 0.8f);
    EXPECT_EQ(f.audio().StartCount("Audio/Bgm/song"), 0u) << "asynchronous";
    f.stage.Step(Stage::kFixedStep);
    EXPECT_TRUE(f.audio().WasStarted("Audio/Bgm/song", "Sound/Bgm", 0.8f));
    f.stage.Step(1.0);
    // The second spent paused must not count: one step, one second and one step after resuming
    // give about 1.03, where a song that ran on would be near 2.03.
    sound.PauseAudio();
    f.stage.Step(1.0);
    sound.UnPause();
    f.stage.Step(Stage::kFixedStep);
    EXPECT_NEAR(f.Get<AudioSource>("Sound/Bgm").time(), 1.0 + 2 * Stage::kFixedStep, 0.02);
    sound.StopBGM();
    sound.UnPause();
    EXPECT_FALSE(f.Get<AudioSource>("Sound/Bgm").isPlaying()) << "nothing resumes after a stop";
}

TEST_F(SoundService, MissingMusicIsLoggedAndStopsWhatPlayed) {
    sound.PlayBGM("Audio/Bgm/song", 1);
    f.stage.Step(0.5);
    // The old song stops with the request itself, before any step; the error follows once the
    // background load has failed.
    sound.PlayBGM("Audio/Bgm/nothing", 1);
    EXPECT_FALSE(f.Get<AudioSource>("Sound/Bgm").isPlaying());
    f.stage.Step(0.1);
    EXPECT_TRUE(f.log.Contains(LogLevel::error, "Failed to load audio: Audio/Bgm/nothing"));
    EXPECT_FALSE(f.Get<AudioSource>("Sound/Bgm").isPlaying());
}

}  // namespace
}  // namespace ts::test
