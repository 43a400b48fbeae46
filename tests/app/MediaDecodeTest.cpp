// Decoding through the real backend: sound clips through SDL_mixer, videos through FFmpeg on
// both of the decoder's paths, and broken files reported instead of played.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>

#include "MediaFiles.h"
#include "backends/sdl/AudioDecode.h"
#include "backends/sdl/AudioOut.h"
#include "backends/sdl/FfmpegDecoder.h"
#include "backends/sdl/PcmClip.h"
#include "backends/sdl/VoiceMixer.h"
#include "platform/content/TempFolder.h"
#include "runtime/Log.h"

namespace ts {
namespace {

using test::TempFolder;

// Picture i of a generated clip: its red channel counts the pictures, so a decoded picture
// tells which one it is.
Color Numbered(int i) { return {float(i * 10) / 255, 0.5f, 0.2f, 1}; }
int NumberOf(const VideoFrame& f) { return (f.pixels[0] + 5) / 10; }

TEST(AudioDecode, ClipsOfEveryFormatDecodeOnceToTheMixFormat) {
    TempFolder dir;
    test::WriteWav(dir.path() / "a.wav", 0.25, 0.75, 22050);
    test::MediaSpec sound;
    sound.soundSeconds = 1;
    ASSERT_EQ(test::WriteMedia(dir.path() / "a.ogg", sound), "");
    ASSERT_EQ(test::WriteMedia(dir.path() / "a.mp3", sound), "");
    VoiceMixer mixer;
    AudioOut out(mixer, false);
    ASSERT_TRUE(out.ready());
    for (const char* name : {"a.wav", "a.ogg", "a.mp3"}) {
        std::string error;
        std::shared_ptr<AudioClip> clip = DecodeAudioClip(dir.path() / name, error);
        ASSERT_TRUE(clip) << name << ": " << error;
        EXPECT_NEAR(clip->length, 1.0, 0.06) << name;  // from the header; MP3 pads its ends
        auto* pcm = dynamic_cast<PcmClip*>(clip.get());
        ASSERT_TRUE(pcm) << name;
        EXPECT_TRUE(pcm->samples.empty()) << name;  // not before it is played
        pcm->Decode();
        EXPECT_NEAR(double(pcm->frames()) / kMixRate, 1.0, 0.06) << name;
    }
    std::string error;
    auto wav = std::static_pointer_cast<PcmClip>(DecodeAudioClip(dir.path() / "a.wav", error));
    wav->Decode();
    EXPECT_EQ(wav->samples[2 * (kMixRate / 8)], 0);  // the silent quarter second stayed silent
    EXPECT_NE(wav->samples[2 * (kMixRate / 2)] | wav->samples[2 * (kMixRate / 2) + 2], 0);
}

// A 16-bit mono WAV file at `rate`, a 440 Hz sine of `seconds`.
void WriteMonoWav(const std::filesystem::path& file, double seconds, int rate) {
    const auto frames = uint32_t(seconds * rate);
    std::string bytes = "RIFF____WAVEfmt ";
    const auto put = [&bytes](uint32_t v, int size) {
        for (int i = 0; i < size; ++i) bytes += char((v >> (8 * i)) & 0xff);
    };
    put(16, 4), put(1, 2), put(1, 2), put(uint32_t(rate), 4), put(uint32_t(rate) * 2, 4), put(2, 2), put(16, 2);
    bytes += "data";
    put(frames * 2, 4);
    for (uint32_t i = 0; i < frames; ++i) put(uint16_t(int16_t(12000 * std::sin(i * 2 * M_PI * 440 / rate))), 2);
    const uint32_t riff = uint32_t(bytes.size() - 8);
    for (int i = 0; i < 4; ++i) bytes[4 + i] = char((riff >> (8 * i)) & 0xff);
    std::ofstream(file, std::ios::binary) << bytes;
}

// A mono WAV file is held in one channel, half the memory, and mixes as SDL_mixer's stereo of
// it does on both sides (within a step of rounding), at its own rate and at the mix's.
TEST(AudioDecode, AMonoWavIsHeldInOneChannelAndSoundsTheSameOnBothSides) {
    TempFolder dir;
    VoiceMixer mixer;
    AudioOut out(mixer, false);
    ASSERT_TRUE(out.ready());
    for (int rate : {22050, 44100}) {
        const auto file = dir.path() / ("mono" + std::to_string(rate) + ".wav");
        WriteMonoWav(file, 0.5, rate);
        const std::unique_ptr<DecodedSound> mono = DecodeSound(file);
        ASSERT_TRUE(mono->ok) << mono->error;
        EXPECT_EQ(mono->channels, 1);
        std::vector<int16_t> stereo;
        std::string error;
        ASSERT_TRUE(DecodeSamples(file, stereo, error)) << error;
        ASSERT_EQ(stereo.size(), 2 * mono->samples.size()) << rate;
        EXPECT_EQ(mono->bytes, stereo.size());  // half of the stereo's bytes
        auto clip = std::make_shared<PcmClip>();
        clip->samples = mono->samples;
        clip->sampleChannels = 1;
        clip->Describe();
        VoiceMixer m;
        m.Start({clip, 0, 1.0f, false, "mono"});
        std::vector<int16_t> mixed(stereo.size());
        m.Mix(mixed.data(), int(clip->frames()));
        int most = 0;
        for (size_t i = 0; i < stereo.size(); ++i) most = std::max(most, std::abs(mixed[i] - stereo[i]));
        EXPECT_LE(most, 1) << rate;
    }
}

TEST(AudioDecode, ABrokenFileIsAnErrorNotAClip) {
    TempFolder dir;
    dir.Write("broken.wav", "RIFF\x10\0\0\0WAVEfmt garbage");
    dir.Write("noise.mp3", std::string(64, '\x01'));
    VoiceMixer mixer;
    AudioOut out(mixer, false);
    for (const char* name : {"broken.wav", "noise.mp3", "missing.ogg"}) {
        std::string error;
        EXPECT_FALSE(DecodeAudioClip(dir.path() / name, error)) << name;
        EXPECT_FALSE(error.empty()) << name;
    }
    // A header that reads over samples that do not: found when first played, reported once.
    test::MediaSpec sound;
    ASSERT_EQ(test::WriteMedia(dir.path() / "whole.ogg", sound), "");
    std::ifstream in(dir.path() / "whole.ogg", std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), {});
    ASSERT_GT(bytes.size(), 3200u);
    bytes.replace(200, 3000, 3000, '\x55');  // the codec's setup and the first sound; the first and last pages stay
    dir.Write("garbled.ogg", bytes);
    LogCapture log;
    std::string error;
    auto clip = std::static_pointer_cast<PcmClip>(DecodeAudioClip(dir.path() / "garbled.ogg", error));
    ASSERT_TRUE(clip) << error;
    clip->Decode();
    clip->Decode();
    EXPECT_EQ(log.Count(LogLevel::error), 1u);
    EXPECT_TRUE(log.Contains(LogLevel::error, "garbled.ogg: cannot be decoded"));
}

class VideoDecode : public testing::TestWithParam<std::tuple<const char*, bool>> {};

TEST_P(VideoDecode, EveryPictureComesAtItsTimeWithTheClipsSound) {
    const auto [ext, threads] = GetParam();
    TempFolder dir;
    test::MediaSpec spec;
    spec.frames = 24;
    spec.fps = 12;
    spec.colorOf = Numbered;
    const std::filesystem::path file = dir.path() / (std::string("clip") + ext);
    ASSERT_EQ(test::WriteMedia(file, spec), "");

    std::string error;
    std::shared_ptr<VideoClip> clip = ProbeVideoFile(file, error);
    ASSERT_TRUE(clip) << error;
    EXPECT_EQ(clip->width, 64);
    EXPECT_EQ(clip->height, 48);
    EXPECT_NEAR(clip->frameRate, 12, 1e-3);
    EXPECT_NEAR(clip->length, 2.0, 0.1);
    EXPECT_TRUE(clip->hasSound);

    FfmpegDecoder decoder(*clip, {threads, true});
    ASSERT_EQ(decoder.Prepare(), PrepareState::ready) << decoder.error();
    EXPECT_NEAR(decoder.info().length, 2.0, 0.1);
    std::shared_ptr<const AudioClip> sound = decoder.Sound();
    ASSERT_TRUE(sound);
    EXPECT_NEAR(sound->length, 2.0, 0.1);

    const VideoFrame* first = decoder.FrameAt(0);  // ready means the first picture is there at once
    ASSERT_TRUE(first && first->pixels);
    EXPECT_EQ(first->index, 0);
    decoder.Play(0);
    int shown = 0;
    int64_t last = -1;
    for (int i = 0; i < spec.frames; ++i) {
        const VideoFrame* f = decoder.FrameAt((i + 0.5) / spec.fps);
        ASSERT_TRUE(f && f->pixels);
        EXPECT_EQ(f->index, i);
        EXPECT_EQ(NumberOf(*f), i);
        shown += f->index != last;
        last = f->index;
    }
    EXPECT_EQ(shown, spec.frames);
    EXPECT_EQ(decoder.FrameAt(10)->index, spec.frames - 1);  // past the end: the last picture stays

    decoder.Play(0.5);  // a jump back seeks
    EXPECT_EQ(NumberOf(*decoder.FrameAt(0.5)), 6);
}

INSTANTIATE_TEST_SUITE_P(Formats, VideoDecode, testing::Combine(testing::Values(".mp4", ".webm"), testing::Bool()),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param) + 1) +
                                    (std::get<1>(info.param) ? "Threads" : "Slices");
                         });

TEST(VideoDecodeSlices, PreparationTakesSmallStepsOnTheFrameThread) {
    TempFolder dir;
    test::MediaSpec spec;
    spec.frames = 60;
    spec.fps = 12;
    const std::filesystem::path file = dir.path() / "long.mp4";
    ASSERT_EQ(test::WriteMedia(file, spec), "");
    std::string error;
    std::shared_ptr<VideoClip> clip = ProbeVideoFile(file, error);
    ASSERT_TRUE(clip) << error;
    FfmpegDecoder decoder(*clip, {false, false});
    int calls = 1;
    while (decoder.Prepare() == PrepareState::working) ++calls;
    EXPECT_GT(calls, 3);  // opening, the sound in pieces, the first picture
    EXPECT_EQ(decoder.Prepare(), PrepareState::ready);
}

// The demo's transformation videos would otherwise leave seconds of silence on the stage.
TEST(VideoDecode, TheDemosVideosAreHeardThroughTheMixer) {
    const std::filesystem::path videos = std::filesystem::path(TOYSTAGE_SOURCE_DIR) / "stages/demo/Video";
    int checked = 0;
    for (const auto& entry : std::filesystem::directory_iterator(videos)) {
        if (entry.path().extension() != ".mp4") continue;  // a generator stopped midway leaves its temporaries
        std::string error;
        std::shared_ptr<VideoClip> clip = ProbeVideoFile(entry.path(), error);
        ASSERT_TRUE(clip) << entry.path() << ": " << error;
        EXPECT_TRUE(clip->hasSound) << entry.path();
        FfmpegDecoder decoder(*clip, {false, true});
        while (decoder.Prepare() == PrepareState::working) {
        }
        std::shared_ptr<const AudioClip> sound = decoder.Sound();
        ASSERT_TRUE(sound) << entry.path();
        EXPECT_NEAR(sound->length, clip->length, 0.1) << entry.path();

        VoiceMixer mixer;
        mixer.Start({sound, 0, 1, false, "video"});
        std::vector<int16_t> out(size_t(kMixRate) * kMixChannels);  // its first second
        mixer.Mix(out.data(), kMixRate);
        const int peak = std::abs(*std::max_element(out.begin(), out.end(), [](int16_t a, int16_t b) {
            return std::abs(int(a)) < std::abs(int(b));
        }));
        EXPECT_GT(peak, 32768 / 20) << entry.path() << ": no louder than -26 dBFS";
        ++checked;
    }
    EXPECT_GE(checked, 6);
}

TEST(VideoDecode, ABrokenFileIsAnErrorNotAClip) {
    TempFolder dir;
    dir.Write("noise.mp4", std::string(4096, '\x07'));
    test::MediaSpec spec;
    spec.frames = 12;
    ASSERT_EQ(test::WriteMedia(dir.path() / "whole.webm", spec), "");
    std::filesystem::resize_file(dir.path() / "whole.webm", 200);  // cut off after the header
    for (const char* name : {"noise.mp4", "whole.webm", "missing.mp4"}) {
        std::string error;
        std::shared_ptr<VideoClip> clip = ProbeVideoFile(dir.path() / name, error);
        if (!clip) {
            EXPECT_FALSE(error.empty()) << name;
            continue;
        }
        FfmpegDecoder decoder(*clip, {false, true});  // a header that reads but pictures that do not
        EXPECT_EQ(decoder.Prepare(), PrepareState::failed) << name;
        EXPECT_FALSE(decoder.error().empty()) << name;
    }
}

}  // namespace
}  // namespace ts
