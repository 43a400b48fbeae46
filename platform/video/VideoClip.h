#pragma once
#include <filesystem>
#include <initializer_list>
#include <string_view>

#include "content/Asset.h"

namespace ts {

// A video file of the stage, as its container describes it. The pictures are decoded only
// while a player prepares and plays it.
class VideoClip : public Asset {
public:
    static constexpr std::string_view kKind = "video clip";
    static inline const std::initializer_list<std::string_view> kExtensions = {".mp4", ".webm", ".mkv", ".mov"};
    static std::initializer_list<std::string_view> Extensions() { return kExtensions; }

    std::filesystem::path file;  // inside the stage folder
    float length = 0;            // seconds; 0 when the container does not say
    int width = 0, height = 0;   // pixels
    float frameRate = 0;         // frames per second; 0 when the container does not say
    bool hasSound = false;       // the file carries its own sound track
};

}  // namespace ts
