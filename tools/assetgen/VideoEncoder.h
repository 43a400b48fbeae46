#pragma once
// The demo's short MP4 videos, painted on several threads and written by the engine's video
// writer: H.264 when this FFmpeg has an encoder for it, MPEG-4 part 2 otherwise.
#include <filesystem>
#include <functional>
#include <string>

#include "Raster.h"
#include "Wav.h"

namespace assetgen {

struct VideoFormat {
    int width = 640, height = 360;  // pixels, even
    int fps = 30;
    int frames = 90;
};

using FrameDraw = std::function<void(int frame, Raster& picture)>;

// The encoder this FFmpeg offers, chosen once: "libx264" or "mpeg4"; empty when neither.
std::string VideoEncoderName();

// Encodes `frames` pictures into `file` (written whole, then moved into place), carrying
// `comment` in the container's metadata, with `sound` (if any) as its AAC sound track. Throws
// std::runtime_error on failure; false when `file` already held the same bytes and was left
// as it was.
bool EncodeVideo(const std::filesystem::path& file, const VideoFormat& format, const FrameDraw& draw,
                 const std::string& comment, const Pcm* sound = nullptr);

}  // namespace assetgen
