// The generator's own writers: PNG pixels survive the row filters, WAV samples survive the
// round trip, and a stream written without its final size still reads.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cmath>

#include "AssetFiles.h"
#include "Png.h"
#include "Synth.h"
#include "Voice.h"
#include "Wav.h"

namespace assetgen {
namespace {

// Puts four bytes together with the highest first, the order PNG uses for its numbers. Each char
// passes through uint8_t because a signed char of 0x80 or more would widen to a negative number
// and set all the higher bits. The caller must know that at + 3 lies inside the string.
uint32_t Be32(const std::string& s, size_t at) {
    return uint32_t(uint8_t(s[at])) << 24 | uint32_t(uint8_t(s[at + 1])) << 16 | uint32_t(uint8_t(s[at + 2])) << 8 |
           uint8_t(s[at + 3]);
}

// The pixels of an RGBA PNG without interlacing, the filters undone; checks every chunk's CRC.
std::vector<uint8_t> DecodePng(const std::string& png, int& w, int& h) {
    std::string idat;
    // The first 8 bytes are the PNG signature. A chunk needs 12 bytes besides its data (length,
    // type, CRC), so with fewer than 12 left there is no further chunk.
    for (size_t at = 8; at + 12 <= png.size();) {
        uint32_t len = Be32(png, at);
        std::string type = png.substr(at + 4, 4);
        // The CRC covers the type and the data but not the length field, hence the start at + 4
        // and the len + 4 bytes.
        EXPECT_EQ(crc32(0, reinterpret_cast<const Bytef*>(png.data() + at + 4), len + 4), Be32(png, at + 8 + len))
            << type;
        if (type == "IHDR") w = int(Be32(png, at + 8)), h = int(Be32(png, at + 12));
        // An encoder may split the compressed stream over several IDAT chunks; only joined in file
        // order do they inflate as one.
        if (type == "IDAT") idat += png.substr(at + 8, len);
        at += 12 + len;
    }
    const size_t stride = size_t(w) * 4;
    // Every row carries its filter type in one byte ahead of the pixels: at 37 × 23 a row is 1 +
    // 148 bytes and the whole is 3427.
    std::vector<uint8_t> raw((stride + 1) * h);
    uLongf size = uLongf(raw.size());
    EXPECT_EQ(uncompress(raw.data(), &size, reinterpret_cast<const Bytef*>(idat.data()), uLong(idat.size())), Z_OK);
    std::vector<uint8_t> px(stride * h);
    for (int y = 0; y < h; ++y) {
        uint8_t type = raw[y * (stride + 1)];
        for (size_t i = 0; i < stride; ++i) {
            // The neighbours are the same channel to the left (a), above (b) and above left (c), 0
            // where they fall outside the picture. They come from px, not raw, so rows and bytes
            // must be restored in this order.
            int a = i >= 4 ? px[y * stride + i - 4] : 0, b = y ? px[(y - 1) * stride + i] : 0;
            int c = i >= 4 && y ? px[(y - 1) * stride + i - 4] : 0, pred = 0;
            if (type == 1) pred = a;
            if (type == 2) pred = b;
            if (type == 3) pred = (a + b) / 2;
            if (type == 4) {
                int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
                // Ties go to left, then above, then above left, and the encoder must break them
                // the same way. With a = 10, b = 20, c = 10, p is 20 and the distances are 10, 0
                // and 10, so b is the prediction.
                pred = pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
            }
            // The cast wraps the sum modulo 256, as the filters require: 200 + 100 gives 44.
            px[y * stride + i] = uint8_t(raw[y * (stride + 1) + 1 + i] + pred);
        }
    }
    return px;
}

TEST(PngTest, PixelsComeBackExactlyThroughEveryFilter) {
    // Flat areas, ramps and noise make the encoder pick different filters on different rows.
    Raster r(37, 23);
    r.Wash([](float x, float y) {
        int ix = int(x), iy = int(y);
        if (iy < 6) return Rgba{0.2f, 0.4f, 0.6f, 1};
        if (iy < 12) return Rgba{x / 37, y / 23, 0.5f, 0.5f + x / 80};
        uint32_t n = uint32_t(ix * 2654435761u ^ iy * 40503u);
        return Rgba{(n & 255) / 255.0f, (n >> 8 & 255) / 255.0f, (n >> 16 & 255) / 255.0f, 1};
    });
    int w = 0, h = 0;
    std::vector<uint8_t> back = DecodePng(EncodePng(r), w, h);
    EXPECT_EQ(w, 37);
    EXPECT_EQ(h, 23);
    // The comparison is with the raster's own 8-bit pixels, so rounding from float does not count
    // as a loss.
    EXPECT_EQ(back, r.Rgba8());
}

TEST(WavTest, SamplesSurviveAndAStreamWithoutItsSizeReads) {
    Pcm pcm;
    pcm.rate = 22050;
    for (int i = 0; i < 1000; ++i) pcm.samples.push_back(std::sin(i * 0.05f) * 0.8f);
    std::string wav = EncodeWav(pcm);
    Pcm back;
    ASSERT_TRUE(DecodeWav(wav, back));
    EXPECT_EQ(back.rate, 22050);
    ASSERT_EQ(back.samples.size(), pcm.samples.size());
    for (size_t i = 0; i < pcm.samples.size(); ++i) EXPECT_NEAR(back.samples[i], pcm.samples[i], 1.0 / 16000);

    // The mark comes after the samples: a reader that stops at them (oggenc) meets no other chunk.
    const size_t data = wav.find("data");
    EXPECT_EQ(wav.find("fmt "), 12u);
    EXPECT_EQ(wav.find("LIST"), data + 8 + pcm.samples.size() * 2);
    EXPECT_TRUE(wav.find(kMarker) != std::string::npos);

    // A program writing to a pipe cannot seek back: its sizes say "as long as it goes".
    wav.resize(data + 8 + pcm.samples.size() * 2);
    wav.replace(data + 4, 4, "\xff\xff\xff\x7f");
    ASSERT_TRUE(DecodeWav(wav, back));
    EXPECT_EQ(back.samples.size(), pcm.samples.size());
    EXPECT_FALSE(DecodeWav("RIFF....WAVEjunk", back));
}

TEST(SynthTest, EachResourcePathSoundsItsOwnAndTheSameEveryTime) {
    nlohmann::json layer = {{"kind", "sweep"}, {"seconds", 0.2}};
    auto make = [&](const char* path) {
        layer["path"] = path;
        return Synthesize(Recipe("r.json", "/sounds/0", layer, nullptr)).samples;
    };
    EXPECT_EQ(make("Audio/take"), make("Audio/take"));
    EXPECT_NE(make("Audio/take"), make("Audio/take1"));
}

// A hum is there for as long as it is asked to be, without a gap: it is what keeps a long
// sequence from going silent.
TEST(SynthTest, AHumHoldsToItsEndAndABadWaveIsNamed) {
    const nlohmann::json hum = {{"path", "Audio/hum"}, {"kind", "hum"},     {"seconds", 3.0},
                                {"level", {0.5, 1}},   {"pulse", {6, 0.5}}, {"fade", {0.2, 0.3}}};
    const Pcm pcm = Synthesize(Recipe("r.json", "/sounds/0", hum, nullptr));
    EXPECT_NEAR(pcm.seconds(), 3.05, 0.01);
    auto rms = [&](double from, double to) {
        double sum = 0;
        for (size_t i = size_t(from * pcm.rate); i < size_t(to * pcm.rate); ++i) sum += pcm.samples[i] * pcm.samples[i];
        return 20 * std::log10(std::sqrt(sum / ((to - from) * pcm.rate)));
    };
    for (double t = 0.2; t < 2.7; t += 0.1) EXPECT_GT(rms(t, t + 0.1), -20) << t;  // pulses never go quiet
    EXPECT_GT(rms(2.4, 2.6), rms(0.2, 0.4));                                       // it charges
    EXPECT_LT(rms(2.98, 3.0), rms(2.4, 2.6) - 20);                                 // and fades out

    nlohmann::json bad = hum;
    bad["wave"] = "sawtooth";
    try {
        Synthesize(Recipe("r.json", "/sounds/0", bad, nullptr));
        ADD_FAILURE() << "a wave nobody knows became a sine";
    } catch (const RecipeError& e) {
        EXPECT_NE(std::string(e.what()).find("/sounds/0/wave: 'sawtooth' is not a wave"), std::string::npos)
            << e.what();
    }
}

TEST(VoiceTest, WithoutEspeakALineIsToned) {
    const char* path = std::getenv("PATH");
    // A copy is needed, since setenv may invalidate the text that getenv points to.
    std::string saved = path ? path : "";
    setenv("PATH", "/nonexistent", 1);
    Speech speech =
        Speak(Recipe("r.json", "/voices/0", {{"path", "Audio/V"}, {"text", "Seven pieces, one shield!"}}, nullptr));
    setenv("PATH", saved.c_str(), 1);
    EXPECT_FALSE(speech.spoken);
    EXPECT_GT(speech.pcm.seconds(), 0.8);  // five syllables and a pause
    EXPECT_LT(speech.pcm.seconds(), 3.0);
    float peak = 0;
    for (float s : speech.pcm.samples) peak = std::max(peak, std::fabs(s));
    EXPECT_NEAR(peak, 0.89f, 0.01f);
}

}  // namespace
}  // namespace assetgen
