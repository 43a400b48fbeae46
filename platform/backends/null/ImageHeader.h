#pragma once
#include <filesystem>
#include <string>

namespace ts {

struct ImageSize {
    int width = 0, height = 0;  // pixels
};

// The size a PNG or JPEG file declares in its header, without decoding the pixels. False, with
// the reason in `error`, for a file that is neither or whose header is cut short or broken.
bool ReadImageSize(const std::filesystem::path& file, ImageSize& size, std::string& error);

}  // namespace ts
