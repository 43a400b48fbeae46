// RIFF/WAVE: the 'fmt ' chunk gives channels, rate and bytes per sample frame; the 'data'
// chunk's size gives the length ('fact' gives it for compressed formats).
#include "backends/null/AudioProbe.h"

namespace ts {
namespace {
bool IsPlainPcm(uint64_t format) { return format == 1 || format == 3 || format == 0xFFFE; }
}  // namespace

bool ReadWavHeader(BinaryFile& f, AudioHeader& out, std::string& error) {
    std::string head = f.Read(0, 12);
    Bytes b{head};
    if (b.Text(0, 4) != "RIFF" || b.Text(8, 4) != "WAVE") {
        error = "not a RIFF/WAVE file";
        return false;
    }
    bool haveFmt = false, haveData = false, haveFact = false;
    uint64_t format = 0, blockAlign = 0, dataSize = 0, factFrames = 0;
    for (uint64_t at = 12; at + 8 <= f.size() && !(haveFmt && haveData);) {
        std::string header = f.Read(at, 8);
        Bytes c{header};
        std::string_view id = c.Text(0, 4);
        uint64_t size = c.Le(4, 4), body = at + 8;
        if (id == "fmt ") {
            std::string fmt = f.Read(body, 16);
            if (size < 16 || fmt.size() < 16) {
                error = "the 'fmt ' chunk is truncated";
                return false;
            }
            Bytes m{fmt};
            format = m.Le(0, 2);
            out.channels = int(m.Le(2, 2));
            out.frequency = int(m.Le(4, 4));
            blockAlign = m.Le(12, 2);
            haveFmt = true;
        } else if (id == "fact" && size >= 4) {
            std::string fact = f.Read(body, 4);
            factFrames = Bytes{fact}.Le(0, 4);
            haveFact = true;
        } else if (id == "data") {
            // A stream cut short, or one written with a placeholder size, plays what is there.
            dataSize = std::min(size, f.size() - body);
            haveData = true;
            if (size > dataSize && size != 0xffffffff)  // not the placeholder of a stream being written
                out.cutShort = "its 'data' chunk gives " + std::to_string(size) + " bytes, and the file holds " +
                               std::to_string(dataSize) + " of them; what is there is played";
        }
        at = body + size + (size & 1);  // chunks are padded to an even size
    }
    if (!haveFmt) {
        error = "no 'fmt ' chunk";
        return false;
    }
    if (out.channels <= 0 || out.frequency <= 0 || blockAlign == 0) {
        error = "the 'fmt ' chunk gives no channels, sample rate or frame size";
        return false;
    }
    if (!haveData) {
        error = "no 'data' chunk";
        return false;
    }
    uint64_t frames = !IsPlainPcm(format) && haveFact ? factFrames : dataSize / blockAlign;
    out.length = double(frames) / out.frequency;
    return true;
}

}  // namespace ts
