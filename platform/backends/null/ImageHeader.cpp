/*
 * Finds a picture's dimensions from its leading bytes, choosing the format by the first two of
 * them and not by the file name. The format readers fill `size` or give an error, and the entry
 * point then applies the checks common to both formats. `size` may therefore already be set when
 * the result is false.
 */
#include "backends/null/ImageHeader.h"

#include <array>
#include <cerrno>
#include <cstdint>
#include <istream>
#include <system_error>

#include "content/PackedStage.h"
#include "content/PictureLimits.h"

namespace ts {
namespace {

uint32_t BigEndian(const unsigned char* p, int bytes) {
    uint32_t v = 0;
    for (int i = 0; i < bytes; ++i) v = (v << 8) | p[i];
    return v;
}

bool Png(std::istream& in, ImageSize& size, std::string& error) {
    // Signature (8), then the IHDR chunk: length (4), "IHDR", width (4), height (4).
    std::array<unsigned char, 24> h{};
    if (!in.read(reinterpret_cast<char*>(h.data()), h.size()) ||
        std::string_view(reinterpret_cast<char*>(&h[12]), 4) != "IHDR") {
        error = "PNG header is cut short or has no IHDR chunk";
        return false;
    }
    // A value of 0x80000000 or more turns negative as an int, which the caller's check for an
    // empty picture rejects.
    size.width = int(BigEndian(&h[16], 4));
    size.height = int(BigEndian(&h[20], 4));
    return true;
}

// Frame headers lie in 0xC0..0xCF, except for 0xC4 (Huffman tables), 0xC8 (reserved) and 0xCC
// (arithmetic coding conditioning).
bool IsStartOfFrame(unsigned char m) { return m >= 0xC0 && m <= 0xCF && m != 0xC4 && m != 0xC8 && m != 0xCC; }

bool Jpeg(std::istream& in, ImageSize& size, std::string& error) {
    // Segments follow the start-of-image marker: 0xFF, a marker byte, a 2-byte length.
    for (;;) {
        int c = in.get();
        if (c != 0xFF) break;
        while (c == 0xFF) c = in.get();  // fill bytes
        if (c == EOF) break;
        auto marker = static_cast<unsigned char>(c);
        if (marker == 0xD8 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) continue;  // no length
        if (marker == 0xD9 || marker == 0xDA) break;  // end of image, or image data before any frame
        std::array<unsigned char, 7> seg{};
        if (!in.read(reinterpret_cast<char*>(seg.data()), 2)) break;
        uint32_t length = BigEndian(seg.data(), 2);
        // The length counts its own two bytes, so a smaller one is invalid and would wrap the
        // unsigned `length - 2` below.
        if (length < 2) break;
        if (IsStartOfFrame(marker)) {
            // Precision (1), height (2), width (2).
            if (length < 7 || !in.read(reinterpret_cast<char*>(seg.data() + 2), 5)) break;
            size.height = int(BigEndian(&seg[3], 2));
            size.width = int(BigEndian(&seg[5], 2));
            return true;
        }
        // Two bytes of the segment are already read: a length of 16 skips 14 more, landing on the
        // next marker.
        in.seekg(std::streamoff(length - 2), std::ios::cur);
    }
    error = "JPEG has no readable frame header";
    return false;
}

}  // namespace

bool ReadImageSize(const std::filesystem::path& file, ImageSize& size, std::string& error) {
    // Cleared first so that an error left by an earlier call is not reported as the reason here.
    errno = 0;
    const std::unique_ptr<std::istream> stream = OpenContentStream(file);
    if (!stream) {
        const int why = errno;  // the system's reason, when it was the system that refused
        error = why ? "cannot be read: " + std::error_code(why, std::generic_category()).message() : "cannot be read";
        return false;
    }
    std::istream& in = *stream;
    std::array<unsigned char, 2> magic{};
    // A file shorter than two bytes leaves zeros in `magic` and ends up in the last branch.
    in.read(reinterpret_cast<char*>(magic.data()), 2);
    in.seekg(0);
    bool ok = false;
    if (magic[0] == 0x89 && magic[1] == 'P') {
        ok = Png(in, size, error);
    } else if (magic[0] == 0xFF && magic[1] == 0xD8) {
        in.seekg(2);
        ok = Jpeg(in, size, error);
    } else {
        error = "neither a PNG nor a JPEG file";
    }
    if (ok && (size.width <= 0 || size.height <= 0)) {
        error = "declares an empty picture";
        ok = false;
    }
    // An empty text means the size is accepted.
    if (ok) error = PictureSizeProblem(size.width, size.height);
    return ok && error.empty();
}

}  // namespace ts
