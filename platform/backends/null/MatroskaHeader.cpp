// Matroska and WebM: EBML elements (a variable-length id, a variable-length size, the data).
// The segment's Info gives the duration in units of its timestamp scale; Tracks give each
// track's type, the picture size and the duration of one frame.
#include <cstring>
#include <optional>

#include "backends/null/VideoProbe.h"

namespace ts {
namespace {
constexpr uint64_t kEbml = 0x1A45DFA3, kSegment = 0x18538067, kInfo = 0x1549A966, kTracks = 0x1654AE6B,
                   kCluster = 0x1F43B675, kTimestampScale = 0x2AD7B1, kDuration = 0x4489, kTrackEntry = 0xAE,
                   kTrackType = 0x83, kDefaultDuration = 0x23E383, kVideo = 0xE0, kPixelWidth = 0xB0,
                   kPixelHeight = 0xBA;
constexpr uint64_t kMaxMeta = 1 << 20;  // bytes of Info or Tracks read at most
constexpr int kVideoTrack = 1, kSoundTrack = 2;

struct Element {
    uint64_t id = 0;
    uint64_t data = 0;  // offset of the data
    uint64_t size = 0;
    bool unknownSize = false;  // a live stream's segment or cluster: runs to the end of its parent
};

// A variable-length integer at `at`: its length from the leading zero bits of the first byte.
// `keepMarker` for ids, which are written with their length marker.
bool ReadVint(const Bytes& b, uint64_t& at, bool keepMarker, uint64_t& value, bool* allOnes = nullptr) {
    uint8_t first = b.U8(at);
    int length = 1;
    while (length <= 8 && !(first & (0x80 >> (length - 1)))) ++length;
    if (length > 8 || !b.Has(at, length)) return false;
    value = b.Be(at, length);
    uint64_t marker = uint64_t(1) << (7 * length);
    if (!keepMarker) value &= marker - 1;
    if (allOnes) *allOnes = !keepMarker && value == marker - 1;
    at += length;
    return true;
}

bool ReadElement(const Bytes& b, uint64_t at, uint64_t base, Element& e) {
    if (!ReadVint(b, at, true, e.id) || !ReadVint(b, at, false, e.size, &e.unknownSize)) return false;
    e.data = base + at;
    return true;
}

bool ReadElementAt(BinaryFile& f, uint64_t at, Element& e) {
    std::string head = f.Read(at, 12);
    return ReadElement(Bytes{head}, 0, at, e);
}

// Calls `f` for each element directly inside [begin, end) of a buffer.
template <class F>
void ForEachChild(const Bytes& b, uint64_t begin, uint64_t end, F&& f) {
    for (uint64_t at = begin; at < end;) {
        Element e;
        if (!ReadElement(b, at, 0, e) || e.unknownSize || e.size > end - e.data) return;
        f(e);
        at = e.data + e.size;
    }
}

double ReadFloat(const Bytes& b, const Element& e) {
    if (e.size == 4) {
        uint32_t bits = uint32_t(b.Be(e.data, 4));
        float v;
        std::memcpy(&v, &bits, 4);
        return v;
    }
    uint64_t bits = b.Be(e.data, 8);
    double v;
    std::memcpy(&v, &bits, 8);
    return e.size == 8 ? v : 0;
}

uint64_t ReadUint(const Bytes& b, const Element& e) { return e.size <= 8 ? b.Be(e.data, int(e.size)) : 0; }

void ReadInfo(const Bytes& b, VideoHeader& out) {
    uint64_t scale = 1000000;  // nanoseconds per unit, the default
    std::optional<double> duration;
    ForEachChild(b, 0, b.data.size(), [&](const Element& e) {
        if (e.id == kTimestampScale) scale = ReadUint(b, e);
        if (e.id == kDuration) duration = ReadFloat(b, e);
    });
    out.lengthKnown = duration && *duration > 0;
    out.length = out.lengthKnown ? *duration * double(scale) / 1e9 : 0;
}

void ReadTracks(const Bytes& b, VideoHeader& out) {
    ForEachChild(b, 0, b.data.size(), [&](const Element& track) {
        if (track.id != kTrackEntry) return;
        uint64_t type = 0, frameNs = 0, width = 0, height = 0;
        ForEachChild(b, track.data, track.data + track.size, [&](const Element& e) {
            if (e.id == kTrackType) type = ReadUint(b, e);
            if (e.id == kDefaultDuration) frameNs = ReadUint(b, e);
            if (e.id == kVideo)
                ForEachChild(b, e.data, e.data + e.size, [&](const Element& v) {
                    if (v.id == kPixelWidth) width = ReadUint(b, v);
                    if (v.id == kPixelHeight) height = ReadUint(b, v);
                });
        });
        if (type == kSoundTrack) out.hasSound = true;
        if (type != kVideoTrack || out.width > 0) return;  // the first picture track counts
        out.width = int(width);
        out.height = int(height);
        out.frameRate = frameNs ? 1e9 / double(frameNs) : 0;
    });
}
}  // namespace

bool ReadMatroskaHeader(BinaryFile& f, VideoHeader& out, std::string& error) {
    Element header, segment;
    if (!ReadElementAt(f, 0, header) || header.id != kEbml) {
        error = "not a Matroska/WebM file";
        return false;
    }
    if (!ReadElementAt(f, header.data + header.size, segment) || segment.id != kSegment) {
        error = "no segment after the EBML header";
        return false;
    }
    uint64_t end = segment.unknownSize ? f.size() : std::min(f.size(), segment.data + segment.size);
    bool haveInfo = false, haveTracks = false;
    for (uint64_t at = segment.data; at < end && !(haveInfo && haveTracks);) {
        Element e;
        if (!ReadElementAt(f, at, e) || e.id == kCluster || e.unknownSize) break;  // the pictures begin
        if (e.id == kInfo || e.id == kTracks) {
            std::string body = f.Read(e.data, std::min(e.size, kMaxMeta));
            if (e.id == kInfo)
                ReadInfo(Bytes{body}, out);
            else
                ReadTracks(Bytes{body}, out);
            (e.id == kInfo ? haveInfo : haveTracks) = true;
        }
        at = e.data + e.size;
    }
    if (!haveInfo) {
        error = "no segment information before the first cluster";
        return false;
    }
    return true;
}

}  // namespace ts
