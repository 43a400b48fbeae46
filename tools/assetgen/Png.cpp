/*
 * Turns a raster into a PNG held in a string: the pixels become straight 8-bit RGBA, each row is
 * filtered, zlib deflates the lot and the result is wrapped in chunks. Their order matters, as a
 * PNG starts with IHDR and ends with IEND. A zlib failure is thrown before any of the PNG is
 * assembled.
 */
#include "Png.h"

#include <zlib.h>

#include <cstdlib>
#include <stdexcept>

#include "AssetFiles.h"

namespace assetgen {
namespace {

void Be32(std::string& out, uint32_t v) {
    for (int s = 24; s >= 0; s -= 8) out.push_back(char((v >> s) & 0xff));
}

void Chunk(std::string& out, const char* type, const std::string& body) {
    Be32(out, uint32_t(body.size()));
    // The CRC covers type and body but not the length, so those two are joined first.
    std::string typed = std::string(type, 4) + body;
    out += typed;
    Be32(out, uint32_t(crc32(0, reinterpret_cast<const Bytef*>(typed.data()), uInt(typed.size()))));
}

// Each row gets the filter whose output has the smallest sum of magnitudes: a cheap way to
// let zlib find the gradients' regularity.
std::string FilterRows(const std::vector<uint8_t>& px, int width, int height) {
    const size_t stride = size_t(width) * 4;
    std::string out;
    out.reserve((stride + 1) * height);
    std::vector<uint8_t> zero(stride, 0), candidate(stride), best(stride);
    for (int y = 0; y < height; ++y) {
        const uint8_t* row = &px[y * stride];
        // Above the top row the format assumes zeros.
        const uint8_t* up = y ? &px[(y - 1) * stride] : zero.data();
        long bestScore = -1;
        uint8_t bestType = 0;
        for (uint8_t type = 0; type < 5; ++type) {
            long score = 0;
            for (size_t i = 0; i < stride; ++i) {
                int a = i >= 4 ? row[i - 4] : 0, b = up[i], c = i >= 4 ? up[i - 4] : 0, pred = 0;
                switch (type) {
                    case 1:
                        pred = a;
                        break;
                    case 2:
                        pred = b;
                        break;
                    case 3:
                        pred = (a + b) / 2;
                        break;
                    case 4: {
                        // Paeth: whichever neighbour is nearest to a + b - c predicts, ties going
                        // to a, then b. With a = 10, b = 20, c = 12 the estimate is 18, so b wins.
                        int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
                        pred = pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
                        break;
                    }
                    default:
                        break;
                }
                candidate[i] = uint8_t(row[i] - pred);
                // The difference wraps modulo 256 and is scored as a signed byte: 250 stands for
                // -6 and adds 6.
                score += candidate[i] < 128 ? candidate[i] : 256 - candidate[i];
            }
            // A tie keeps the lower type. After the swap `candidate` holds stale bytes, which the
            // next pass overwrites in full.
            if (bestScore < 0 || score < bestScore) bestScore = score, bestType = type, best.swap(candidate);
        }
        out.push_back(char(bestType));
        out.append(best.begin(), best.end());
    }
    return out;
}

}  // namespace

std::string EncodePng(const Raster& raster) {
    std::string raw = FilterRows(raster.Rgba8(), raster.width(), raster.height());
    uLongf packedSize = compressBound(uLong(raw.size()));
    std::string packed(packedSize, '\0');
    if (compress2(reinterpret_cast<Bytef*>(packed.data()), &packedSize, reinterpret_cast<const Bytef*>(raw.data()),
                  uLong(raw.size()), 6) != Z_OK)
        throw std::runtime_error("zlib could not compress the picture");
    // compress2 took packedSize as the capacity and set it to the bytes written.
    packed.resize(packedSize);

    std::string png = "\x89PNG\r\n\x1a\n";
    std::string header;
    Be32(header, uint32_t(raster.width()));
    Be32(header, uint32_t(raster.height()));
    header += std::string("\x08\x06\x00\x00\x00", 5);  // 8 bits, RGBA, deflate, no interlace
    Chunk(png, "IHDR", header);
    Chunk(png, "tEXt", std::string("Software") + '\0' + std::string(kMarker));
    Chunk(png, "IDAT", packed);
    Chunk(png, "IEND", "");
    return png;
}

}  // namespace assetgen
