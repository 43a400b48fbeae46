// MP4 and QuickTime: boxes inside boxes. 'moov/mvhd' gives the length; each 'trak' says in
// 'mdia/hdlr' whether it is pictures or sound; the picture track gives its size in 'tkhd'
// and its frame rate from its time scale ('mdhd') and sample durations ('stts').
#include <vector>

#include "backends/null/VideoProbe.h"

namespace ts {
namespace {
constexpr uint64_t kMaxTable = 1 << 20;  // bytes of a sample-duration table read at most

struct Box {
    std::string type;
    uint64_t body, end;  // file offsets
};

// The boxes in [begin, end) in order; a box cut short by the end of the file is the last.
std::vector<Box> Children(BinaryFile& f, uint64_t begin, uint64_t end) {
    std::vector<Box> out;
    end = std::min(end, f.size());
    for (uint64_t at = begin; at + 8 <= end;) {
        std::string header = f.Read(at, 16);
        Bytes b{header};
        uint64_t size = b.Be(0, 4), headerSize = 8;
        if (size == 1) {
            size = b.Be(8, 8);
            headerSize = 16;
        } else if (size == 0) {
            size = end - at;  // to the end of the enclosing box
        }
        if (size < headerSize) break;
        bool cut = size > end - at;
        out.push_back({std::string(b.Text(4, 4)), at + headerSize, cut ? end : at + size});
        if (cut) break;
        at += size;
    }
    return out;
}

const Box* Find(const std::vector<Box>& boxes, std::string_view type) {
    for (const Box& b : boxes)
        if (b.type == type) return &b;
    return nullptr;
}

std::vector<Box> ChildrenOf(BinaryFile& f, const Box* box) {
    return box ? Children(f, box->body, box->end) : std::vector<Box>{};
}

bool Printable(std::string_view type) {
    if (type.size() != 4) return false;
    for (char c : type)
        if (c < 0x20 || c > 0x7E) return false;
    return true;
}

// Frames per second of a picture track: samples over their summed durations.
double FrameRate(BinaryFile& f, const std::vector<Box>& mdia) {
    const Box* mdhd = Find(mdia, "mdhd");
    std::vector<Box> stbl = ChildrenOf(f, Find(ChildrenOf(f, Find(mdia, "minf")), "stbl"));
    const Box* stts = Find(stbl, "stts");
    if (!mdhd || !stts) return 0;
    std::string m = f.Read(mdhd->body, 32);
    Bytes mb{m};
    uint64_t timescale = mb.U8(0) == 1 ? mb.Be(20, 4) : mb.Be(12, 4);
    std::string table = f.Read(stts->body, std::min(stts->end - stts->body, kMaxTable));
    Bytes t{table};
    uint64_t samples = 0, ticks = 0;
    for (uint64_t i = 0, n = t.Be(4, 4); i < n && t.Has(8 + 8 * i, 8); ++i) {
        uint64_t count = t.Be(8 + 8 * i, 4);
        samples += count;
        ticks += count * t.Be(12 + 8 * i, 4);
    }
    return ticks && timescale ? double(samples) * double(timescale) / double(ticks) : 0;
}

void ReadTrack(BinaryFile& f, const Box& trak, VideoHeader& out) {
    std::vector<Box> kids = Children(f, trak.body, trak.end);
    std::vector<Box> mdia = ChildrenOf(f, Find(kids, "mdia"));
    const Box* hdlr = Find(mdia, "hdlr");
    if (!hdlr) return;
    std::string handler = f.Read(hdlr->body + 8, 4);  // after version, flags and pre_defined
    if (handler == "soun") out.hasSound = true;
    if (handler != "vide" || out.width > 0) return;  // the first picture track counts
    if (const Box* tkhd = Find(kids, "tkhd")) {
        std::string h = f.Read(tkhd->body, 96);
        Bytes b{h};
        uint64_t at = b.U8(0) == 1 ? 88 : 76;  // width and height, 16.16 fixed point, end the box
        out.width = int(b.Be(at, 4) >> 16);
        out.height = int(b.Be(at + 4, 4) >> 16);
    }
    out.frameRate = FrameRate(f, mdia);
}
}  // namespace

bool ReadMp4Header(BinaryFile& f, VideoHeader& out, std::string& error) {
    std::vector<Box> top = Children(f, 0, f.size());
    if (top.empty() || !Printable(top[0].type)) {
        error = "not an MP4/QuickTime file";
        return false;
    }
    const Box* moov = Find(top, "moov");
    if (!moov) {
        error = "no 'moov' box: not an MP4/QuickTime file, or one cut short";
        return false;
    }
    std::vector<Box> inMoov = Children(f, moov->body, moov->end);
    const Box* mvhd = Find(inMoov, "mvhd");
    std::string m = mvhd ? f.Read(mvhd->body, 32) : std::string();
    Bytes b{m};
    if (!b.Has(0, 20)) {
        error = "no complete 'mvhd' box in 'moov'";
        return false;
    }
    bool v1 = b.U8(0) == 1;
    uint64_t timescale = v1 ? b.Be(20, 4) : b.Be(12, 4);
    uint64_t duration = v1 ? b.Be(24, 8) : b.Be(16, 4);
    if (timescale == 0) {
        error = "the 'mvhd' box gives no time scale";
        return false;
    }
    // A fragmented file leaves the duration 0 (or all ones) and spreads it over its fragments.
    out.lengthKnown = duration > 0 && duration != (v1 ? ~uint64_t(0) : 0xFFFFFFFFu);
    out.length = out.lengthKnown ? double(duration) / double(timescale) : 0;
    for (const Box& box : inMoov)
        if (box.type == "trak") ReadTrack(f, box, out);
    return true;
}

}  // namespace ts
