// The real mixer: voices summed at their volumes, ends, loops, pauses and seeks, in sample frames.
#include <gtest/gtest.h>

#include "backends/sdl/PcmClip.h"
#include "backends/sdl/VoiceMixer.h"

namespace ts {
namespace {

// A clip of `frames` sample frames, every sample `value`.
std::shared_ptr<PcmClip> Constant(int64_t frames, int16_t value) {
    auto clip = std::make_shared<PcmClip>();
    clip->samples.assign(size_t(frames) * kMixChannels, value);
    clip->Describe();
    return clip;
}

std::vector<int16_t> Mix(VoiceMixer& m, int frames) {
    std::vector<int16_t> out(size_t(frames) * kMixChannels);
    m.Mix(out.data(), frames);
    return out;
}

TEST(VoiceMixer, OneShotsOverlapAtTheirVolumesAndEndByThemselves) {
    VoiceMixer m;
    VoiceId a = m.Start({Constant(100, 1000), 0, 1.0f, false, "a"});
    VoiceId b = m.Start({Constant(50, 1000), 0, 0.5f, false, "b"});
    std::vector<int16_t> out = Mix(m, 80);
    EXPECT_EQ(out[0], 1500);
    EXPECT_EQ(out[2 * 49 + 1], 1500);
    EXPECT_EQ(out[2 * 50], 1000);  // b is over
    EXPECT_EQ(m.State(b), VoiceState::ended);
    EXPECT_EQ(m.Position(b), 0);
    EXPECT_NEAR(m.Position(a), 80.0 / kMixRate, 1e-9);
    out = Mix(m, 40);
    EXPECT_EQ(out[2 * 19], 1000);
    EXPECT_EQ(out[2 * 20], 0);
    EXPECT_EQ(m.State(a), VoiceState::ended);
    EXPECT_EQ(m.voiceCount(), 0u);
}

TEST(VoiceMixer, LoudVoicesAreClampedNotWrapped) {
    VoiceMixer m;
    for (int i = 0; i < 3; ++i) m.Start({Constant(10, 20000), 0, 1, false, "c"});
    EXPECT_EQ(Mix(m, 1)[0], 32767);
}

TEST(VoiceMixer, LoopPauseResumeAndSeek) {
    VoiceMixer m;
    auto clip = Constant(30, 100);
    VoiceId v = m.Start({clip, 0, 1, true, "loop"});
    Mix(m, 70);  // two laps and a third of one
    EXPECT_NEAR(m.Position(v), 10.0 / kMixRate, 1e-9);
    m.Pause(v);
    EXPECT_EQ(Mix(m, 5)[0], 0);
    EXPECT_EQ(m.State(v), VoiceState::paused);
    m.Seek(v, 25.0 / kMixRate);
    EXPECT_EQ(m.State(v), VoiceState::paused);  // seeking keeps a pause
    m.Resume(v);
    Mix(m, 10);
    EXPECT_NEAR(m.Position(v), 5.0 / kMixRate, 1e-9);  // wrapped
    m.SetLoop(v, false);
    EXPECT_EQ(Mix(m, 30)[2 * 25], 0);
    EXPECT_EQ(m.State(v), VoiceState::ended);
}

TEST(VoiceMixer, AClipWithoutSamplesIsSilenceOfItsLength) {
    VoiceMixer m;
    auto clip = std::make_shared<AudioClip>();
    clip->length = 0.5f;
    VoiceId v = m.Start({clip, 0, 1, false, "header only"});
    EXPECT_EQ(Mix(m, kMixRate / 4)[0], 0);
    EXPECT_EQ(m.State(v), VoiceState::playing);
    Mix(m, kMixRate / 4);
    EXPECT_EQ(m.State(v), VoiceState::ended);
}

TEST(VoiceMixer, CallsOnVoicesThatAreGoneAreIgnored) {
    VoiceMixer m;
    VoiceId v = m.Start({Constant(1, 1), 0, 1, false, "short"});
    m.Stop(v);
    m.Stop(v);
    m.Pause(12345);
    m.SetVolume(v, 0.5f);
    m.Seek(v, 1);
    EXPECT_EQ(m.State(v), VoiceState::ended);
    EXPECT_NE(m.Start({Constant(1, 1), 0, 1, false, "next"}), v);
}

}  // namespace
}  // namespace ts
