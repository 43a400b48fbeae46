#pragma once
#include <cstdint>
#include <string>

namespace ts {

// Pictures and video frames above these are refused before decoding: a header of a few bytes
// can claim 60000x60000, and decoding it would take gigabytes.
inline constexpr int64_t kMaxPictureSide = 16384;                // pixels
inline constexpr int64_t kMaxPicturePixels = int64_t(64) << 20;  // 64 megapixels: 256 MiB as RGBA

// Why a picture of `width` x `height` pixels is refused, or empty when it is not.
inline std::string PictureSizeProblem(int64_t width, int64_t height) {
    if (width <= kMaxPictureSide && height <= kMaxPictureSide && width * height <= kMaxPicturePixels) return {};
    return "it is " + std::to_string(width) + "x" + std::to_string(height) + " pixels; at most " +
           std::to_string(kMaxPictureSide) + " on a side and " + std::to_string(kMaxPicturePixels >> 20) +
           " megapixels are decoded";
}

}  // namespace ts
