/*
 * Builds tiny MP4, QuickTime and Matroska files byte by byte and checks what ProbeVideo reads from
 * their headers, or the error it gives. Small helpers return byte strings that nest by
 * concatenation, each wrapper prefixing the size of the finished body, so inner parts are built
 * first. The pictures themselves are just zeros, since the expected results come from the headers.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "backends/null/VideoProbe.h"
#include "platform/content/TempFolder.h"
#include "runtime/Log.h"

namespace ts::test {
namespace {

// The low n bytes of v, highest first, as both container families store numbers. Higher bits are
// dropped silently, so n must be wide enough: Be(0x200, 4) gives 00 00 02 00.
std::string Be(uint64_t v, int n) {
    std::string s;
    for (int i = n - 1; i >= 0; --i) s += char((v >> (8 * i)) & 0xFF);
    return s;
}
std::string Zeros(size_t n) { return std::string(n, '\0'); }

// ISO base media boxes.
std::string Box(std::string_view type, const std::string& body) {
    return Be(8 + body.size(), 4) + std::string(type) + body;
}
std::string FullBox(std::string_view type, int version, const std::string& body) {
    return Box(type, Be(version, 1) + Be(0, 3) + body);
}
// Version 1 widens the two times and the duration to 8 bytes but leaves the timescale at 4, which
// shifts the later fields. Length in seconds is duration / timescale.
std::string Mvhd(int version, uint64_t timescale, uint64_t duration) {
    return version == 1 ? FullBox("mvhd", 1, Be(0, 8) + Be(0, 8) + Be(timescale, 4) + Be(duration, 8) + Zeros(80))
                        : FullBox("mvhd", 0, Be(0, 4) + Be(0, 4) + Be(timescale, 4) + Be(duration, 4) + Zeros(80));
}
// Width and height are 16.16 fixed point, hence the shift by 16. The stts table has a single entry
// of `frames` samples lasting `delta` ticks each, so the frame rate is timescale / delta: 15360 /
// 512 = 30.
std::string Track(std::string_view handler, int width, int height, uint64_t timescale, uint64_t frames,
                  uint64_t delta) {
    std::string tkhd = FullBox(
        "tkhd", 0, Zeros(20) + Zeros(16) + Zeros(36) + Be(uint64_t(width) << 16, 4) + Be(uint64_t(height) << 16, 4));
    std::string mdhd = FullBox("mdhd", 0, Be(0, 4) + Be(0, 4) + Be(timescale, 4) + Be(frames * delta, 4) + Be(0, 4));
    std::string hdlr = FullBox("hdlr", 0, Be(0, 4) + std::string(handler) + Zeros(12) + "track" + Zeros(1));
    std::string stts = FullBox("stts", 0, Be(1, 4) + Be(frames, 4) + Be(delta, 4));
    return Box("trak", tkhd + Box("mdia", mdhd + hdlr + Box("minf", Box("stbl", stts))));
}
std::string Ftyp() { return Box("ftyp", "isom" + Be(0x200, 4) + "isomiso2"); }

// EBML elements; ids are written with their length marker, as the format has them.
std::string El(uint64_t id, const std::string& data) {
    int idBytes = id > 0xFFFFFF ? 4 : id > 0xFFFF ? 3 : id > 0xFF ? 2 : 1;
    std::string size = data.size() < 127 ? Be(0x80 | data.size(), 1) : Be(0x01, 1) + Be(data.size(), 7);
    return Be(id, idBytes) + size + data;
}
// Copies the bit pattern and writes it highest byte first; a numeric cast would lose the fraction
// and the format.
std::string Double(double d) {
    uint64_t bits;
    std::memcpy(&bits, &d, 8);
    return Be(bits, 8);
}
std::string Float(float f) {
    uint32_t bits;
    std::memcpy(&bits, &f, 4);
    return Be(bits, 4);
}
std::string Ebml() { return El(0x1A45DFA3, El(0x4282, "webm")); }
// The duration comes ready encoded, as 4 or 8 bytes, so both widths can be tried. A scale of 0
// leaves the element out, and the format's default of 1,000,000 ns per tick applies.
std::string Info(const std::string& duration, uint64_t scale = 0) {
    return El(0x1549A966, (scale ? El(0x2AD7B1, Be(scale, 3)) : "") + El(0x4489, duration));
}
// The frame rate is stored as nanoseconds per frame: 40,000,000 gives 25 a second. Sound is a
// second entry with track type 2 and no further details.
std::string Tracks(int width, int height, uint64_t frameNs, bool sound) {
    std::string video = El(0xAE, El(0x83, Be(1, 1)) + El(0x23E383, Be(frameNs, 4)) +
                                     El(0xE0, El(0xB0, Be(width, 2)) + El(0xBA, Be(height, 2))));
    return El(0x1654AE6B, video + (sound ? El(0xAE, El(0x83, Be(2, 1))) : ""));
}
std::string Cluster() { return El(0x1F43B675, Zeros(300)); }

// For a negative length only the error is compared, and the size, rate and sound fields are
// fillers.
struct Case {
    const char* what;
    const char* file;
    std::string bytes;
    double length;  // < 0: a decode error containing `error`
    int width, height;
    double frameRate;
    bool sound;
    const char* error;
};

TEST(VideoClipDecode, ContainersGiveLengthSizeFrameRateAndSoundOrAClearError) {
    const std::string mdat = Box("mdat", Zeros(1000));
    // Lengths follow from the headers: 2500 / 1000 = 2.5 s, 3000 / 600 = 5 s, and 4500 ticks of 1
    // ms = 4.5 s. In the mov case a 32-bit size of 1 announces a 64-bit one, 16 header bytes plus
    // 64 of data. The raw bytes of d.mp4 need an explicit length because they contain zeros.
    const Case cases[] = {
        {"mp4 with moov at the end", "a.mp4",
         Ftyp() + mdat +
             Box("moov",
                 Mvhd(0, 1000, 2500) + Track("vide", 640, 360, 15360, 75, 512) + Track("soun", 0, 0, 48000, 10, 1024)),
         2.5, 640, 360, 30, true, ""},
        {"mov, version 1 header, a 64-bit mdat first", "b.mov",
         Be(1, 4) + "mdat" + Be(16 + 64, 8) + Zeros(64) +
             Box("moov", Mvhd(1, 600, 3000) + Track("vide", 1920, 1080, 600, 120, 25)),
         5.0, 1920, 1080, 24, false, ""},
        {"mp4 without moov", "c.mp4", Ftyp() + mdat, -1, 0, 0, 0, false, "no 'moov' box"},
        {"not mp4", "d.mp4", std::string("\x00\x00\x00\x10\x01\x02\x03\x04garbage!", 16), -1, 0, 0, 0, false,
         "not an MP4/QuickTime file"},
        {"webm", "e.webm",
         Ebml() + El(0x18538067, Info(Double(4500.0), 1000000) + Tracks(1280, 720, 40000000, true) + Cluster()), 4.5,
         1280, 720, 25, true, ""},
        {"mkv: 4-byte duration, default scale, tracks before info, unknown segment size", "f.mkv",
         Ebml() + Be(0x18538067, 4) + Be(0x01FFFFFFFFFFFFFF, 8) + Tracks(320, 240, 33333333, false) +
             Info(Float(1500.f)) + Cluster(),
         1.5, 320, 240, 1e9 / 33333333, false, ""},
        {"mkv with no info before its pictures", "g.mkv", Ebml() + El(0x18538067, Cluster() + Info(Double(1000.0))), -1,
         0, 0, 0, false, "no segment information"},
        {"not matroska", "h.webm", "RIFF....WEBP", -1, 0, 0, 0, false, "not a Matroska/WebM file"},
        {"an unknown extension", "i.avi", "RIFF", -1, 0, 0, 0, false, "not a video file extension"},
    };
    TempFolder dir;
    for (const Case& c : cases) {
        std::string error;
        auto clip = ProbeVideo(dir.Write(c.file, c.bytes), error);
        if (c.length < 0) {
            EXPECT_EQ(clip, nullptr) << c.what;
            EXPECT_NE(error.find(c.error), std::string::npos) << c.what << ": " << error;
            // There is no clip to look at after an expected error, and the checks below would
            // dereference null.
            continue;
        }
        ASSERT_NE(clip, nullptr) << c.what << ": " << error;
        EXPECT_NEAR(clip->length, c.length, 1e-4) << c.what;
        EXPECT_EQ(clip->width, c.width) << c.what;
        EXPECT_EQ(clip->height, c.height) << c.what;
        EXPECT_NEAR(clip->frameRate, c.frameRate, 1e-3) << c.what;
        EXPECT_EQ(clip->hasSound, c.sound) << c.what;
        EXPECT_EQ(clip->file, dir.path() / c.file) << c.what;
    }
}

TEST(VideoClipDecode, AFragmentedMp4WithoutADurationCountsAsZeroSecondsAndSaysSo) {
    TempFolder dir;
    // Set up before the probe so that the warning is captured.
    LogCapture log;
    std::string error;
    // A duration of 0 together with an mvex box marks a fragmented file. It still yields a clip,
    // with length 0 and a warning instead of an error.
    auto clip = ProbeVideo(dir.Write("frag.mp4", Ftyp() + Box("moov", Mvhd(0, 1000, 0) + Box("mvex", ""))), error);
    ASSERT_NE(clip, nullptr) << error;
    EXPECT_EQ(clip->length, 0.f);
    EXPECT_TRUE(log.Contains(LogLevel::warning, "frag.mp4: the length of this video is not in its headers"));
}

}  // namespace
}  // namespace ts::test
