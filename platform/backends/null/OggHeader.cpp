// Ogg: the first page carries the codec's identification header (channels, rate); the
// granule position of the stream's last page counts its samples.
#include "backends/null/AudioProbe.h"

namespace ts {
namespace {
constexpr uint64_t kTail = 64 * 1024;          // bytes searched for the last page
constexpr int kOpusGranuleRate = 48000;        // Opus counts granules at 48 kHz whatever its input rate
constexpr uint64_t kNoGranule = ~uint64_t(0);  // a page on which no packet ends
}  // namespace

bool ReadOggHeader(BinaryFile& f, AudioHeader& out, std::string& error) {
    std::string head = f.Read(0, 4096);
    Bytes b{head};
    if (b.Text(0, 4) != "OggS") {
        error = "not an Ogg file";
        return false;
    }
    uint64_t serial = b.Le(14, 4);
    uint64_t packet = 27 + uint64_t(b.U8(26));  // after the segment table
    uint64_t preSkip = 0;
    int granuleRate = 0;
    if (b.Text(packet, 7) == "\x01vorbis") {
        out.channels = b.U8(packet + 11);
        out.frequency = int(b.Le(packet + 12, 4));
        granuleRate = out.frequency;
    } else if (b.Text(packet, 8) == "OpusHead") {
        out.channels = b.U8(packet + 9);
        preSkip = b.Le(packet + 10, 2);
        out.frequency = granuleRate = kOpusGranuleRate;
    } else {
        error = "the Ogg stream is neither Vorbis nor Opus";
        return false;
    }
    if (out.channels <= 0 || granuleRate <= 0) {
        error = "the Ogg identification header gives no channels or sample rate";
        return false;
    }
    uint64_t from = f.size() > kTail ? f.size() - kTail : 0;
    std::string tail = f.Read(from, kTail);
    Bytes t{tail};
    out.lengthKnown = false;
    for (size_t at = tail.rfind("OggS"); at != std::string::npos;
         at = at ? tail.rfind("OggS", at - 1) : std::string::npos) {
        uint64_t granule = t.Le(at + 6, 8);
        // Header pages end at granule 0: only a page of sound tells the length.
        if (t.U8(at + 4) != 0 || t.Le(at + 14, 4) != serial || granule == kNoGranule || granule == 0 || !t.Has(at, 27))
            continue;
        out.length = granule > preSkip ? double(granule - preSkip) / granuleRate : 0;
        out.lengthKnown = true;
        break;
    }
    return true;
}

}  // namespace ts
