#pragma once
// Video clips from their container headers alone: lengths, sizes and frame rates without
// decoding a picture.
#include <filesystem>
#include <memory>
#include <string>

#include "backends/null/BinaryFile.h"
#include "video/VideoClip.h"

namespace ts {

struct VideoHeader {
    double length = 0;  // seconds
    int width = 0, height = 0;
    double frameRate = 0;
    bool hasSound = false;
    bool lengthKnown = false;
};

// Each reads one container; false, with `error` saying what is wrong, when the file is not one.
bool ReadMp4Header(BinaryFile& file, VideoHeader& out, std::string& error);       // MP4 and QuickTime
bool ReadMatroskaHeader(BinaryFile& file, VideoHeader& out, std::string& error);  // Matroska and WebM

// The decoder the null backend registers for video clips, by file extension. A clip whose
// container does not give its length gets length 0, with a warning naming the file.
std::shared_ptr<VideoClip> ProbeVideo(const std::filesystem::path& file, std::string& error);

}  // namespace ts
