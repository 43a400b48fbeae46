/*
 * Plays clips through one audio channel on a stage with the null backend and reads back what that
 * backend recorded: the voices now sounding, with their volumes, and the starts, stops, resumes
 * and ends. Each test begins with the fixture's stage already playing, changes the channel,
 * advances time with Step, then compares the channel's own state with the backend's record.
 * Positions move by the stepped time, so the tests do not wait for real sound.
 */
#include <gtest/gtest.h>

#include "audio/AudioSource.h"
#include "backends/null/NullAudio.h"
#include "backends/null/NullBackend.h"
#include "core/Stage.h"
#include "runtime/Log.h"

namespace ts::test {
namespace {

using Kind = AudioEvent::Kind;

// The name is what follows the last slash, so Audio/bgm gives bgm. Without a slash rfind yields
// npos, npos + 1 wraps to 0 and the whole path becomes the name.
std::shared_ptr<AudioClip> Clip(const std::string& path, float seconds) {
    auto c = std::make_shared<AudioClip>();
    c->resourcePath = path;
    c->name = path.substr(path.rfind('/') + 1);
    c->length = seconds;
    c->channels = 2;
    c->frequency = 44100;
    return c;
}

// The log is declared before the stage, so it is built first and still captures while the stage is
// torn down.
struct AudioStage : ::testing::Test {
    AudioStage() {
        InstallNullBackend(stage);
        channel = stage.CreateObject("Sound")->AddComponent<AudioSource>();
        stage.Play();
        audio = NullAudio::Of(stage);
    }
    float VolumeOf(const std::string& clip) const {
        // Reads the first voice with this label, so of two overlapping hits one is looked at. The
        // -1 below means no such voice, as distinct from a silent one at 0.
        for (const auto& v : audio->voices())
            if (v.clipLabel == clip) return v.volume;
        return -1;
    }
    LogCapture log;
    Stage stage;
    AudioSource* channel;
    NullAudio* audio;
    std::shared_ptr<AudioClip> music = Clip("Audio/bgm", 10), hit = Clip("Audio/hit", 1), zap = Clip("Audio/zap", 2);
};

TEST_F(AudioStage, OneShotsOverlapFollowTheChannelVolumeAndLeaveItsClipAlone) {
    channel->clip = music;
    channel->volume = 0.5f;
    channel->Play();
    channel->PlayOneShot(hit, 1);
    channel->PlayOneShot(hit, 1);
    channel->PlayOneShot(zap, 0.5f);
    EXPECT_TRUE(audio->WasStarted("Audio/bgm", "Sound", 0.5f));
    EXPECT_EQ(audio->StartCount("hit", "Sound"), 2u);
    // Channel volume times scale: 0.5 * 0.5 = 0.25.
    EXPECT_TRUE(audio->WasStarted("Audio/zap", "Sound", 0.25f));
    EXPECT_EQ(audio->Sounding("Sound").size(), 4u);

    stage.Step(0.5f);
    channel->volume = 1;  // reaches the sounding one-shots by the end of the frame
    stage.Step(Stage::kFixedStep);
    EXPECT_FLOAT_EQ(VolumeOf("Audio/hit"), 1.f);
    EXPECT_FLOAT_EQ(VolumeOf("Audio/zap"), 0.5f);
    EXPECT_FLOAT_EQ(VolumeOf("Audio/bgm"), 1.f);
    EXPECT_EQ(channel->clip, music);
    EXPECT_TRUE(channel->isPlaying());

    // By its end 0.5 s, one fixed step and another 0.5 s have passed: more than the 1 s hits last,
    // less than the 2 s zap.
    stage.Step(0.5f);  // the hits end on their own, the rest sounds on
    EXPECT_EQ(audio->Events(Kind::end, "Audio/hit").size(), 2u);
    EXPECT_EQ(audio->Sounding("Sound").size(), 2u);
    channel->Stop();
    EXPECT_EQ(audio->Events(Kind::stop, {}, "Sound").size(), 2u);
    EXPECT_TRUE(audio->Sounding().empty());
    EXPECT_FALSE(channel->isPlaying());
}

TEST_F(AudioStage, AScaleOfZeroIsSilentWhateverTheChannelVolume) {
    channel->PlayOneShot(hit, 0);
    // At full volume a start at 1 shows that the scale was capped; uncapped it would be 2.
    channel->volume = 1;
    channel->PlayOneShot(hit, 2);  // scales above 1 count as 1
    EXPECT_TRUE(audio->WasStarted("Audio/hit", "Sound", 0));
    EXPECT_TRUE(audio->WasStarted("Audio/hit", "Sound", 1));
    EXPECT_FALSE(channel->isPlaying());  // one-shots alone do not make the channel play
}

TEST_F(AudioStage, PositionsFollowTheFrameClockLoopingWrapsOtherwiseTheChannelStops) {
    channel->clip = Clip("Audio/loop", 0.5f);
    channel->loop = true;
    channel->Play();
    // 0.75 s into a loop of 0.5 s is 0.25 s into the second pass.
    stage.Step(0.75f);
    EXPECT_NEAR(channel->time(), 0.25f, 1e-4f);
    EXPECT_TRUE(channel->isPlaying());

    channel->loop = false;  // applies to the voice already sounding
    // 0.25 + 0.25 reaches the clip's length exactly, which already counts as its end.
    stage.Step(0.25f);
    EXPECT_FALSE(channel->isPlaying());
    EXPECT_EQ(channel->time(), 0.f);
    ASSERT_EQ(audio->Events(Kind::end, "Audio/loop").size(), 1u);
    EXPECT_EQ(audio->Events(Kind::end, "Audio/loop")[0].frame, stage.clock().frameCount());
}

TEST_F(AudioStage, PauseKeepsThePositionAndStopForgetsIt) {
    channel->clip = music;
    channel->Play();
    channel->PlayOneShot(zap);
    stage.Step(1);
    channel->Pause();
    EXPECT_FALSE(channel->isPlaying());
    stage.Step(1);
    EXPECT_NEAR(channel->time(), 1.f, 1e-4f);
    EXPECT_TRUE(audio->Sounding().empty());  // the one-shot is held too
    channel->UnPause();
    stage.Step(0.5f);
    EXPECT_NEAR(channel->time(), 1.5f, 1e-4f);
    EXPECT_EQ(audio->Sounding().size(), 2u);

    channel->Stop();
    // Stop dropped the voices, so nothing is left to resume, and the two resume events of the
    // earlier UnPause stay the total.
    channel->UnPause();
    EXPECT_FALSE(channel->isPlaying());
    EXPECT_EQ(audio->Events(Kind::resume).size(), 2u);
}

TEST_F(AudioStage, SeekingClampsIntoTheClip) {
    struct Case {
        float seek, expected;
        bool playingAfterAFrame;
    };
    // -3 becomes 0 and one step of 1/60 s is added. 10 is the clip's length and 99 is cut down to
    // it, so both end within the frame and read 0.
    const Case cases[] = {{-3, 1.f / 60, true}, {2.5f, 2.5f + 1.f / 60, true}, {10, 0, false}, {99, 0, false}};
    for (const Case& c : cases) {
        channel->clip = music;
        channel->Play();
        channel->SetTime(c.seek);
        stage.Step(Stage::kFixedStep);
        EXPECT_NEAR(channel->time(), c.expected, 1e-4f) << c.seek;
        EXPECT_EQ(channel->isPlaying(), c.playingAfterAFrame) << c.seek;
    }
    channel->Stop();
    channel->SetTime(3);  // nothing to seek
    EXPECT_EQ(channel->time(), 0.f);
}

TEST_F(AudioStage, AnotherClipStopsTheOwnVoiceAndPlayRestartsFromTheStart) {
    channel->clip = music;
    channel->Play();
    channel->PlayOneShot(zap);
    stage.Step(1);
    channel->clip = hit;
    EXPECT_FALSE(channel->isPlaying());
    stage.Step(Stage::kFixedStep);
    EXPECT_EQ(audio->Events(Kind::stop, "Audio/bgm").size(), 1u);
    EXPECT_EQ(audio->Sounding().size(), 1u);  // the one-shot goes on

    channel->Play();
    stage.Step(0.5f);
    // Play on a voice already sounding begins it anew: position 0 at once, and a second start for
    // the hit.
    channel->Play();
    EXPECT_EQ(channel->time(), 0.f);
    EXPECT_EQ(audio->StartCount("Audio/hit"), 2u);
}

TEST_F(AudioStage, SilentAndHarmlessWithoutAClipOrWhenInactive) {
    channel->Play();
    channel->PlayOneShot(nullptr);
    EXPECT_EQ(audio->StartCount(), 0u);
    EXPECT_FALSE(channel->isPlaying());

    channel->clip = music;
    channel->Play();
    channel->gameObject().SetActive(false);  // deactivation stops the channel
    EXPECT_EQ(audio->Events(Kind::stop, "Audio/bgm").size(), 1u);
    channel->Play();
    EXPECT_EQ(audio->StartCount(), 1u);
    EXPECT_TRUE(log.Contains(LogLevel::warning, "inactive audio channel"));

    // Set while the object is inactive, so it is the activation below that starts the music,
    // without a call to Play.
    channel->playOnActivate = true;
    channel->gameObject().SetActive(true);
    EXPECT_TRUE(channel->isPlaying());

    Stage bare;  // no backend: nothing sounds, nothing breaks
    auto* quiet = bare.CreateObject("Quiet")->AddComponent<AudioSource>();
    bare.Play();
    quiet->clip = music;
    quiet->Play();
    quiet->SetTime(1);
    EXPECT_FALSE(quiet->isPlaying());
}

TEST_F(AudioStage, DestroyingTheChannelCutsItsVoices) {
    channel->clip = music;
    channel->Play();
    channel->PlayOneShot(hit);
    stage.Destroy(&channel->gameObject());
    stage.Step(Stage::kFixedStep);
    EXPECT_EQ(audio->Events(Kind::stop).size(), 2u);
    EXPECT_TRUE(audio->voices().empty());
}

}  // namespace
}  // namespace ts::test
