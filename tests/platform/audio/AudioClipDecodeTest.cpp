/*
 * Builds small WAV, Ogg and MP3 files byte by byte and checks the length, channel count and rate
 * read from them, or the error given for a broken one. The builders nest: payloads go into chunks,
 * pages or frames, which are joined and written to a temporary folder. The sample data is filler,
 * since only sizes and headers matter. The last test goes through a stage file and playback
 * instead.
 */
#include <gtest/gtest.h>

#include "audio/AudioSource.h"
#include "backends/null/AudioProbe.h"
#include "backends/null/NullAudio.h"
#include "backends/null/NullBackend.h"
#include "content/StageLoader.h"
#include "core/Stage.h"
#include "platform/content/TempFolder.h"
#include "runtime/Log.h"

namespace ts::test {
namespace {

// The low n bytes of v, lowest first: Le(0x1234, 2) is the bytes 34 12.
std::string Le(uint64_t v, int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += char((v >> (8 * i)) & 0xFF);
    return s;
}
std::string Be(uint64_t v, int n) {
    std::string s = Le(v, n);
    return {s.rbegin(), s.rend()};
}

// RIFF chunks are padded to an even length, and the size field leaves the padding out: the body
// "odd" is stored with size 3 and takes 4 bytes.
std::string Chunk(std::string_view id, const std::string& body) {
    std::string c = std::string(id) + Le(body.size(), 4) + body;
    if (body.size() & 1) c += '\0';
    return c;
}
std::string Fmt(int format, int channels, int rate, int bits) {
    int align = channels * bits / 8;
    return Chunk("fmt ",
                 Le(format, 2) + Le(channels, 2) + Le(rate, 4) + Le(rate * align, 4) + Le(align, 2) + Le(bits, 2));
}
std::string Riff(const std::string& chunks) { return "RIFF" + Le(4 + chunks.size(), 4) + "WAVE" + chunks; }

// The packet's length is written as bytes that add up to it, ended by one below 255: 600 becomes
// 255, 255, 90, and 255 becomes 255, 0. Their count is a single byte, so a packet has to stay
// under 65025 bytes. Sequence number and checksum stay zero.
std::string OggPage(uint64_t granule, const std::string& packet, uint32_t serial = 7) {
    std::string segments;
    size_t n = packet.size();
    for (; n >= 255; n -= 255) segments += char(255);
    segments += char(n);
    return "OggS" + Le(0, 1) + Le(0, 1) + Le(granule, 8) + Le(serial, 4) + Le(0, 4) + Le(0, 4) +
           Le(segments.size(), 1) + segments + packet;
}
std::string VorbisId(int channels, int rate) {
    return "\x01vorbis" + Le(0, 4) + Le(channels, 1) + Le(rate, 4) + std::string(12, '\0') + Le(0xB8, 1) + Le(1, 1);
}
// The 44100 is merely the rate of the encoder's input. Opus positions count at 48 kHz, so a last
// granule of 48312 with pre-skip 312 gives 48000 samples, 1 s.
std::string OpusHead(int channels, int preSkip) {
    return "OpusHead" + Le(1, 1) + Le(channels, 1) + Le(preSkip, 2) + Le(44100, 4) + Le(0, 2) + Le(0, 1);
}

// MPEG-1 layer III, 128 kbit/s, 44.1 kHz, joint stereo: 417-byte frames of 1152 samples.
std::string Mp3Frame(const std::string& payload = {}) {
    std::string f = "\xFF\xFB\x90\x64" + payload;
    f.resize(417, '\0');
    return f;
}
std::string Frames(int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += Mp3Frame();
    return s;
}
// The tag belongs after the 4-byte header and a stereo frame's 32 bytes of side information. The 1
// is the flag saying that a frame count follows.
std::string InfoFrame(uint32_t frames) { return Mp3Frame(std::string(32, '\0') + "Info" + Be(1, 4) + Be(frames, 4)); }
// The explicit 6 keeps the literal's zero bytes. ID3 sizes hold 7 bits to a byte, which equals
// plain big-endian only below 128; the body used here has 64 bytes.
std::string Id3(const std::string& body) { return std::string("ID3\x03\x00\x00", 6) + Be(body.size(), 4) + body; }

struct Case {
    const char* what;
    const char* file;
    std::string bytes;
    double length;  // < 0: a decode error containing `error`
    int channels, frequency;
    const char* error;
};

TEST(AudioClipDecode, HeadersGiveLengthChannelsAndRateOrAClearError) {
    const std::string pcm = std::string(44100 * 4 / 2, '\0');  // 0.5 s of 16-bit stereo
    // "fact" gives 22050 * 3 samples, so 3 s, whatever "data" holds. A data size past the end
    // counts only what is there: 500 bytes at 2000 bytes per second are 0.25 s. In Ogg, a page of
    // another serial and a granule of all ones are passed over. The Info frame's count of 1000 is
    // used, not the three frames that follow it.
    const Case cases[] = {
        {"16-bit stereo", "a.wav", Riff(Fmt(1, 2, 44100, 16) + Chunk("LIST", "odd") + Chunk("data", pcm)), 0.5, 2,
         44100, ""},
        {"data before fmt", "b.wav", Riff(Chunk("data", std::string(8000, '\0')) + Fmt(1, 1, 8000, 8)), 1.0, 1, 8000,
         ""},
        {"data size past the end", "c.wav",
         Riff(Fmt(1, 1, 1000, 16)) + "data" + Le(0xFFFFFFFF, 4) + std::string(500, '\0'), 0.25, 1, 1000, ""},
        {"compressed, with fact", "d.wav",
         Riff(Fmt(2, 1, 22050, 8) + Chunk("fact", Le(22050 * 3, 4)) + Chunk("data", "xx")), 3.0, 1, 22050, ""},
        {"not RIFF", "e.wav", "ID3 this is no wave", -1, 0, 0, "not a RIFF/WAVE file"},
        {"truncated fmt", "f.wav", Riff("fmt " + Le(16, 4) + "\x01\x00"), -1, 0, 0, "'fmt ' chunk is truncated"},
        {"no data", "g.wav", Riff(Fmt(1, 2, 44100, 16)), -1, 0, 0, "no 'data' chunk"},
        {"zero channels", "h.wav", Riff(Fmt(1, 0, 44100, 16) + Chunk("data", "abcd")), -1, 0, 0, "no channels"},
        {"vorbis", "i.ogg", OggPage(0, VorbisId(2, 48000)) + OggPage(96000, "..."), 2.0, 2, 48000, ""},
        {"opus counts at 48 kHz after its pre-skip", "j.ogg",
         OggPage(0, OpusHead(1, 312)) + OggPage(48312, "x") + OggPage(~uint64_t(0), "y"), 1.0, 1, 48000, ""},
        {"another stream's last page does not count", "k.ogg",
         OggPage(0, VorbisId(1, 1000)) + OggPage(3000, "a") + OggPage(9000, "b", 99), 3.0, 1, 1000, ""},
        {"an Ogg of another codec", "l.ogg", OggPage(0, "\x80theora"), -1, 0, 0, "neither Vorbis nor Opus"},
        {"not Ogg", "m.ogg", "RIFF", -1, 0, 0, "not an Ogg file"},
        {"constant bit rate", "n.mp3", Frames(100), 100 * 417 * 8 / 128000.0, 2, 44100, ""},
        {"Info frame count, after an ID3 tag with a false sync", "o.mp3",
         Id3(std::string("\xFF\xFB\x90\x64", 4) + std::string(60, 'z')) + InfoFrame(1000) + Frames(3),
         1000 * 1152 / 44100.0, 2, 44100, ""},
        {"no frames", "p.mp3", std::string(5000, '\x11'), -1, 0, 0, "no MPEG audio frame found"},
        {"an unknown extension", "q.flac", "fLaC", -1, 0, 0, "not an audio file extension"},
    };
    TempFolder dir;
    for (const Case& c : cases) {
        std::string error;
        auto clip = ProbeAudio(dir.Write(c.file, c.bytes), error);
        if (c.length < 0) {
            EXPECT_EQ(clip, nullptr) << c.what;
            EXPECT_NE(error.find(c.error), std::string::npos) << c.what << ": " << error;
            continue;
        }
        ASSERT_NE(clip, nullptr) << c.what << ": " << error;
        EXPECT_NEAR(clip->length, c.length, 1e-4) << c.what;
        EXPECT_EQ(clip->channels, c.channels) << c.what;
        EXPECT_EQ(clip->frequency, c.frequency) << c.what;
    }
}

// A granule of all ones means that no packet ends on the page, so no page gives a position past 0
// to take the length from.
TEST(AudioClipDecode, AnOggCutBeforeItsLastPageCountsAsZeroSecondsAndSaysSo) {
    TempFolder dir;
    LogCapture log;
    std::string error;
    auto clip = ProbeAudio(dir.Write("cut.ogg", OggPage(0, VorbisId(2, 44100)) + OggPage(~uint64_t(0), "z")), error);
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(clip->length, 0.f);
    EXPECT_TRUE(log.Contains(LogLevel::warning, "cut.ogg: the length of this audio clip is not in its headers"));
}

TEST(AudioClipDecode, AChannelFromAStageFilePlaysItsClipAndABrokenClipIsNamed) {
    TempFolder dir;
    // 750 bytes at 1000 one-byte samples a second last 0.75 s, exactly the step taken below, so
    // the end event falls within it.
    dir.Write("Audio/start.wav", Riff(Fmt(1, 1, 1000, 8) + Chunk("data", std::string(750, '\0'))));
    dir.Write("Audio/broken.wav", "RIFF....AVI ");
    LogCapture log;
    Stage stage;
    InstallNullBackend(stage);
    const char* text = R"({"objects": [
        {"name": "Speaker", "components": [{"type": "AudioSource", "clip": "Audio/start", "volume": 0.8, "loop": false,
                                            "playOnActivate": true}]},
        {"name": "Broken", "components": [{"type": "AudioSource", "clip": "Audio/broken"}]}]})";
    StageLoadResult r = LoadStageText(stage, text, "stage.json", dir.path());
    // A broken clip is an error of the load but does not stop it.
    ASSERT_TRUE(r.loaded);
    ASSERT_EQ(r.errors.size(), 1u);
    EXPECT_NE(r.errors[0].find("/objects/1 \"Broken\"/components/0 AudioSource/clip"), std::string::npos)
        << r.errors[0];
    EXPECT_TRUE(log.Contains(LogLevel::error, "broken.wav: cannot be decoded: not a RIFF/WAVE file"));

    stage.Play();
    NullAudio* audio = NullAudio::Of(stage);
    EXPECT_TRUE(audio->WasStarted("Audio/start", "Speaker", 0.8f));
    stage.Step(0.75f);
    EXPECT_EQ(audio->Events(AudioEvent::Kind::end, "start", "Speaker").size(), 1u);
    EXPECT_FALSE(stage.Find("Speaker")->GetComponent<AudioSource>()->isPlaying());
}

}  // namespace
}  // namespace ts::test
