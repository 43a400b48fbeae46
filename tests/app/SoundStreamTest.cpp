// Long clips streamed from their files: decoded a little ahead of the mix, in every format,
// with seeks, pauses, laps and the loop switched off after the decoder went on into a lap.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>

#include "measure/HeapCount.h"
#include "MediaFiles.h"
#include "backends/sdl/AudioDecode.h"
#include "backends/sdl/PcmClip.h"
#include "backends/sdl/SoundStream.h"
#include "backends/sdl/VoiceMixer.h"
#include "platform/content/TempFolder.h"
#include "runtime/Log.h"

namespace ts {
namespace {

using test::TempFolder;

constexpr double kLength = 12;  // seconds: long enough to be streamed
constexpr int kFrame = kMixRate / 60;

// Loud in the odd seconds, silent in the even ones: what is heard tells where the clip is.
double OddSecondsLoud(double t) { return int(t) % 2 == 1 ? 1 : 0; }

// `seconds` of the mix, a frame's worth at a time, fed before each as the frame step does.
std::vector<int16_t> Play(VoiceMixer& m, double seconds) {
    std::vector<int16_t> out;
    for (int done = 0; done < int(seconds * kMixRate); done += kFrame) {
        m.Feed();
        std::vector<int16_t> block(size_t(kFrame) * kMixChannels);
        m.Mix(block.data(), kFrame);
        out.insert(out.end(), block.begin(), block.end());
    }
    return out;
}

// The loudness (RMS, 0..32767) of `out` between `from` and `to` seconds of it.
double Loudness(const std::vector<int16_t>& out, double from, double to) {
    double sum = 0;
    const auto a = size_t(from * kMixRate) * kMixChannels, b = size_t(to * kMixRate) * kMixChannels;
    for (size_t i = a; i < b; ++i) sum += double(out[i]) * out[i];
    return std::sqrt(sum / double(b - a));
}

class Streamed : public testing::TestWithParam<const char*> {
protected:
    void SetUp() override {
        test::MediaSpec spec;
        spec.soundSeconds = kLength;
        spec.loudness = OddSecondsLoud;
        file = dir.path() / (std::string("music") + GetParam());
        ASSERT_EQ(test::WriteMedia(file, spec), "");
        std::string error;
        clip = DecodeAudioClip(file, error);
        ASSERT_TRUE(clip) << error;
    }
    TempFolder dir;
    std::filesystem::path file;
    std::shared_ptr<AudioClip> clip;
};

TEST_P(Streamed, PlaysSeeksAndPausesWithUnderASecondDecodedAhead) {
    ASSERT_TRUE(std::dynamic_pointer_cast<StreamClip>(clip));
    EXPECT_NEAR(clip->length, kLength, 0.1);
    VoiceMixer m;
    const VoiceId v = m.Start({clip, 0, 1, false, "music"});
    std::vector<int16_t> out = Play(m, 1.5);
    EXPECT_LT(Loudness(out, 0.2, 0.8), 100);
    EXPECT_GT(Loudness(out, 1.1, 1.4), 3000);
    EXPECT_NEAR(m.Position(v), 1.5, 0.02);

    for (double at : {4.4, 6.4, 3.4}) {  // forwards into the loud, forwards into the quiet, backwards
        m.Seek(v, at);
        out = Play(m, 0.3);
        EXPECT_EQ(Loudness(out, 0.05, 0.25) > 1000, OddSecondsLoud(at) > 0) << "after a seek to " << at;
        EXPECT_NEAR(m.Position(v), at + 0.3, 0.03) << at;
    }

    m.Pause(v);
    m.Seek(v, 5.5);
    EXPECT_LT(Loudness(Play(m, 0.2), 0, 0.2), 1);
    EXPECT_EQ(m.State(v), VoiceState::paused);
    EXPECT_NEAR(m.Position(v), 5.5, 1e-3);
    m.Resume(v);
    EXPECT_GT(Loudness(Play(m, 0.2), 0.02, 0.2), 3000);

    // What a playing stream holds, however long the clip: a stretch ahead of the mix.
    std::string error;
    auto stream = SoundStream::Open(std::static_pointer_cast<const StreamClip>(clip), 2, error);
    ASSERT_TRUE(stream) << error;
    EXPECT_GE(stream->readyFrames(), int64_t(SoundStream::kFirst * kMixRate));
    EXPECT_LT(stream->readyFrames(), int64_t(SoundStream::kAhead * kMixRate));  // the rest comes in later frames
    for (int i = 0; i < 4; ++i) stream->Fill(false);
    for (int i = 0; i < 3; ++i) {
        EXPECT_GE(stream->readyFrames(), int64_t((SoundStream::kAhead - SoundStream::kStep) * kMixRate));
        EXPECT_LE(stream->readyFrames(), int64_t((SoundStream::kAhead + 0.1) * kMixRate));
        std::vector<float> sum(size_t(kMixRate) / 2 * kMixChannels);
        int64_t position = 0;
        bool ended = false;
        EXPECT_EQ(stream->MixInto(sum.data(), kMixRate / 2, 1, position, ended), kMixRate / 2);
        EXPECT_NEAR(double(position) / kMixRate, 2.5 + 0.5 * i, 0.01);
        stream->Fill(false);
        stream->Fill(false);
    }
}

TEST_P(Streamed, TheEndLoopsOrEndsAsTheLoopSaysEvenWhenTheNextLapIsDecodedAlready) {
    VoiceMixer m;
    const VoiceId v = m.Start({clip, 0, 1, true, "music"});
    m.Seek(v, kLength - 0.5);
    std::vector<int16_t> out = Play(m, 1.0);
    EXPECT_EQ(m.State(v), VoiceState::playing);
    EXPECT_NEAR(m.Position(v), 0.5, 0.1);     // a lap later
    EXPECT_LT(Loudness(out, 0.6, 0.9), 100);  // the quiet first second again

    // The decoder has gone into the next lap (0.75 s ahead of 11.5 s): switching the loop off
    // still ends the clip at its end.
    m.Seek(v, kLength - 0.5);
    for (int i = 0; i < 4; ++i) m.Feed();
    m.SetLoop(v, false);
    Play(m, 1.0);
    EXPECT_EQ(m.State(v), VoiceState::ended);

    const VoiceId w = m.Start({clip, kLength - 0.3, 1, false, "music"});
    m.SetLoop(w, true);  // after the decoder met the end
    Play(m, 0.6);
    EXPECT_EQ(m.State(w), VoiceState::playing);
    EXPECT_NEAR(m.Position(w), 0.3, 0.1);
}

// Counted at malloc, FFmpeg's own packets and frames apart: a warmed voice's frames, a lap
// included, take nothing from the heap, and it is still heard.
TEST_P(Streamed, AWarmedVoiceFramesAllocateNothingOfTheirOwn) {
    if (!HeapCounted()) GTEST_SKIP() << "this build counts no allocations";
    VoiceMixer m;
    m.Start({clip, 0, 1, true, "music"});
    Play(m, kLength - 1);
    std::vector<int16_t> out(size_t(3 * kMixRate) * kMixChannels);  // over the end, into the next lap
    CountFfmpegApart(true);
    const size_t before = HeapAllocationsOfThisThread(), ffmpeg = FfmpegAllocationsOfThisThread();
    for (size_t at = 0; at + size_t(kFrame) * kMixChannels <= out.size(); at += size_t(kFrame) * kMixChannels) {
        m.Feed();
        m.Mix(out.data() + at, kFrame);
    }
    const size_t made = HeapAllocationsOfThisThread() - before, theirs = FfmpegAllocationsOfThisThread() - ffmpeg;
    CountFfmpegApart(false);
    EXPECT_EQ(made - theirs, 0u) << theirs << " of FFmpeg's";
    EXPECT_GT(Loudness(out, 0.1, 0.9), 3000);  // 11.1 to 11.9 s: loud
    EXPECT_GT(Loudness(out, 2.1, 2.9), 3000);  // the next lap's 1.1 to 1.9 s
    EXPECT_EQ(m.voiceCount(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Formats, Streamed, testing::Values(".ogg", ".mp3", ".wav"),
                         [](const auto& info) { return std::string(info.param + 1); });

TEST(StreamedBroken, AFileThatStopsDecodingIsReportedOnceAndEnds) {
    TempFolder dir;
    test::MediaSpec spec;
    spec.soundSeconds = kLength;
    ASSERT_EQ(test::WriteMedia(dir.path() / "whole.ogg", spec), "");
    std::string error;
    auto clip = DecodeAudioClip(dir.path() / "whole.ogg", error);
    ASSERT_TRUE(clip) << error;
    // Garbled after the header was read: the codec's setup and all the sound.
    std::ifstream in(dir.path() / "whole.ogg", std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), {});
    in.close();
    bytes.replace(200, bytes.size() - 400, bytes.size() - 400, '\x55');
    dir.Write("whole.ogg", bytes);

    LogCapture log;
    VoiceMixer m;
    for (int i = 0; i < 2; ++i) {
        const VoiceId v = m.Start({clip, 0, 1, false, "music"});
        Play(m, 0.1);
        EXPECT_EQ(m.State(v), VoiceState::ended);
    }
    EXPECT_EQ(log.Count(LogLevel::error), 1u);
    EXPECT_TRUE(log.Contains(LogLevel::error, "whole.ogg: cannot be decoded"));
}

}  // namespace
}  // namespace ts
