// MPEG audio: the first frame header gives the rate, channels and bit rate; a Xing/Info or
// VBRI header in that frame gives the frame count, otherwise the length follows from a
// constant bit rate.
#include "backends/null/AudioProbe.h"

namespace ts {
namespace {
constexpr uint64_t kScan = 64 * 1024;  // bytes searched for the first frame after the tags

struct Frame {
    int version;  // 3: MPEG-1, 2: MPEG-2, 0: MPEG-2.5
    int layer;    // 1..3
    int bitrate;  // kbit/s
    int rate;     // Hz
    int channels;
    int samples;    // per frame
    uint64_t size;  // bytes
};

bool ParseFrame(uint64_t h, Frame& fr) {
    static const int kRates[3] = {44100, 48000, 32000};
    static const int kBitrates[2][3][14] = {{{32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448},
                                             {32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384},
                                             {32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320}},
                                            {{32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256},
                                             {8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160},
                                             {8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160}}};
    if ((h >> 21) != 0x7FF) return false;
    int version = int(h >> 19) & 3, layerBits = int(h >> 17) & 3, bri = int(h >> 12) & 15, sri = int(h >> 10) & 3;
    if (version == 1 || layerBits == 0 || bri == 0 || bri == 15 || sri == 3) return false;
    fr.version = version;
    fr.layer = 4 - layerBits;
    fr.bitrate = kBitrates[version == 3 ? 0 : 1][fr.layer - 1][bri - 1];
    fr.rate = kRates[sri] / (version == 3 ? 1 : version == 2 ? 2 : 4);
    fr.channels = ((h >> 6) & 3) == 3 ? 1 : 2;
    fr.samples = fr.layer == 1 ? 384 : fr.layer == 2 || version == 3 ? 1152 : 576;
    uint64_t padding = (h >> 9) & 1;
    fr.size = fr.layer == 1 ? (12 * uint64_t(fr.bitrate) * 1000 / fr.rate + padding) * 4
                            : uint64_t(fr.samples) / 8 * fr.bitrate * 1000 / fr.rate + padding;
    return true;
}

uint64_t Id3v2Size(BinaryFile& f) {
    std::string head = f.Read(0, 10);
    Bytes b{head};
    if (b.Text(0, 3) != "ID3") return 0;
    uint64_t size = 0;
    for (int i = 6; i < 10; ++i) size = (size << 7) | (b.U8(i) & 0x7F);  // "synchsafe": 7 bits a byte
    return 10 + size + ((b.U8(5) & 0x10) ? 10 : 0);
}

// Frames counted by an encoder's header in the first frame; 0 when there is none.
uint64_t CountedFrames(const Bytes& b, uint64_t at, const Frame& fr) {
    int sideInfo = fr.version == 3 ? (fr.channels == 1 ? 17 : 32) : (fr.channels == 1 ? 9 : 17);
    uint64_t xing = at + 4 + sideInfo;
    if (b.Text(xing, 4) == "Xing" || b.Text(xing, 4) == "Info") return (b.Be(xing + 4, 4) & 1) ? b.Be(xing + 8, 4) : 0;
    uint64_t vbri = at + 4 + 32;
    if (b.Text(vbri, 4) == "VBRI") return b.Be(vbri + 14, 4);
    return 0;
}
}  // namespace

bool ReadMp3Header(BinaryFile& f, AudioHeader& out, std::string& error) {
    uint64_t start = Id3v2Size(f);
    std::string buf = f.Read(start, kScan);
    Bytes b{buf};
    for (uint64_t at = 0; b.Has(at, 4); ++at) {
        Frame fr;
        if (b.U8(at) != 0xFF || !ParseFrame(b.Be(at, 4), fr)) continue;
        // A lone sync pattern in tag data is not a frame: the next frame must follow it.
        Frame next;
        if (b.Has(at + fr.size, 4) && !ParseFrame(b.Be(at + fr.size, 4), next)) continue;
        out.channels = fr.channels;
        out.frequency = fr.rate;
        if (uint64_t frames = CountedFrames(b, at, fr)) {
            out.length = double(frames) * fr.samples / fr.rate;
        } else {
            uint64_t end = f.size();
            if (end >= 128 && f.Read(end - 128, 3) == "TAG") end -= 128;  // ID3v1 at the end
            uint64_t audio = end - std::min(end, start + at);
            out.length = double(audio) * 8 / (fr.bitrate * 1000.0);
        }
        return true;
    }
    error = "no MPEG audio frame found";
    return false;
}

}  // namespace ts
