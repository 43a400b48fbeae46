// The real mixer: voices summed at their volumes, ends, loops, pauses and seeks, in sample frames.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "backends/sdl/PcmClip.h"
#include "backends/sdl/VoiceMixer.h"

namespace ts {
namespace {

// A clip of `frames` sample frames, every sample `value`.
std::shared_ptr<PcmClip> Constant(int64_t frames, int16_t value) {
    // Drives VoiceMixer without a sound device: clips are built in memory, Start makes voices of
    // them, and each Mix call moves the playing voices on by exactly the frames asked for. Ends,
    // wraps and positions can therefore be checked to the frame. Output is interleaved, and the
    // tests index it as 2 * frame + channel, so they count on two channels. The mixer carries
    // positions and its gain from one Mix to the next, so the order of calls matters.
    auto clip = std::make_shared<PcmClip>();
    clip->samples.assign(size_t(frames) * kMixChannels, value);
    clip->Describe();
    return clip;
}

std::vector<int16_t> Mix(VoiceMixer& m, int frames) {
    std::vector<int16_t> out(size_t(frames) * kMixChannels);
    // Voices move on even when the caller drops the result, which several tests use just to pass
    // time.
    m.Mix(out.data(), frames);
    return out;
}

TEST(VoiceMixer, OneShotsOverlapAtTheirVolumesAndEndByThemselves) {
    VoiceMixer m;
    VoiceId a = m.Start({Constant(100, 1000), 0, 1.0f, false, "a"});
    VoiceId b = m.Start({Constant(50, 1000), 0, 0.5f, false, "b"});
    std::vector<int16_t> out = Mix(m, 80);
    // 1000 at full volume plus 1000 at half.
    EXPECT_EQ(out[0], 1500);
    EXPECT_EQ(out[2 * 49 + 1], 1500);
    EXPECT_EQ(out[2 * 50], 1000);  // b is over
    EXPECT_EQ(m.State(b), VoiceState::ended);
    EXPECT_EQ(m.Position(b), 0);
    EXPECT_NEAR(m.Position(a), 80.0 / kMixRate, 1e-9);
    out = Mix(m, 40);
    // 80 of a's 100 frames are gone, so frames 0 to 19 still sound and frame 20 is silent.
    EXPECT_EQ(out[2 * 19], 1000);
    EXPECT_EQ(out[2 * 20], 0);
    EXPECT_EQ(m.State(a), VoiceState::ended);
    EXPECT_EQ(m.voiceCount(), 0u);
}

// A tone of `frames` sample frames at `amplitude` (of full scale), `hz` cycles a second.
std::shared_ptr<PcmClip> Tone(int64_t frames, double amplitude, double hz) {
    auto clip = std::make_shared<PcmClip>();
    clip->samples.resize(size_t(frames) * kMixChannels);
    for (int64_t f = 0; f < frames; ++f) {
        // An amplitude of at most 1 keeps the rounded value within 16 bits.
        const auto s = int16_t(std::lround(32767 * amplitude * std::sin(2 * M_PI * hz * double(f) / kMixRate)));
        clip->samples[size_t(f) * 2] = clip->samples[size_t(f) * 2 + 1] = s;
    }
    clip->Describe();
    return clip;
}

TEST(VoiceMixer, OverlappingLoudClipsNeverReachFullScale) {
    VoiceMixer m;
    const int64_t loud = kMixRate / 2;
    // Ten tones at 0.9 could add up to nine times full scale; their different pitches keep them
    // from being one tone repeated.
    for (int i = 0; i < 10; ++i) m.Start({Tone(loud, 0.9, 220.0 + 37 * i), 0, 1, false, "loud"});
    int16_t peak = 0;
    for (int16_t s : Mix(m, int(loud))) peak = std::max<int16_t>(peak, int16_t(std::abs(s)));
    // Without this lower bound a mixer that muted everything would pass.
    EXPECT_GT(peak, 16384);  // still loud
    EXPECT_LT(peak, 32767);
}

TEST(VoiceMixer, QuietPassagesPassUntouchedAndRecoverAfterALoudOne) {
    const auto quiet = Tone(kMixRate / 4, 0.45, 440);  // just under -6 dBFS
    VoiceMixer alone;
    alone.Start({quiet, 0, 1, false, "quiet"});
    // Sample-for-sample equality means the gain is exactly 1 here, not merely close to it.
    EXPECT_EQ(Mix(alone, kMixRate / 4), quiet->samples);

    VoiceMixer m;
    // Together 120000, far beyond 16 bits, so the gain has to drop. The clips last just as long as
    // the next Mix and are over after it.
    for (int i = 0; i < 4; ++i) m.Start({Constant(kMixRate / 10, 30000), 0, 1, false, "loud"});
    Mix(m, kMixRate / 10);
    Mix(m, kMixRate);  // a second of silence: the gain has come back
    m.Start({quiet, 0, 1, false, "quiet"});
    EXPECT_EQ(Mix(m, kMixRate / 4), quiet->samples);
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
    // Ten frames on from 25 is 35, which wraps to 5 in a clip of 30.
    m.Seek(v, 25.0 / kMixRate);
    EXPECT_EQ(m.State(v), VoiceState::paused);  // seeking keeps a pause
    m.Resume(v);
    Mix(m, 10);
    EXPECT_NEAR(m.Position(v), 5.0 / kMixRate, 1e-9);  // wrapped
    m.SetLoop(v, false);
    // From frame 5 there are 25 left, so index 25 is the first silent one now that the loop is
    // off.
    EXPECT_EQ(Mix(m, 30)[2 * 25], 0);
    EXPECT_EQ(m.State(v), VoiceState::ended);
}

TEST(VoiceMixer, AClipWithoutSamplesIsSilenceOfItsLength) {
    VoiceMixer m;
    auto clip = std::make_shared<AudioClip>();
    // With no samples to count, the end comes from this length in seconds: two mixes of a quarter
    // second reach it.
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
    // An ended voice's id is not handed out again at once, so a late call with the old id does not
    // reach the new voice.
    EXPECT_NE(m.Start({Constant(1, 1), 0, 1, false, "next"}), v);
}

}  // namespace
}  // namespace ts
