#pragma once
// The demo's transformation videos: the form's name and colour, with motion.
#include "Recipe.h"
#include "VideoEncoder.h"

namespace assetgen {

// Recipe: "title" (the form's name, large), "subtitle", "color", "accent", "seconds"
// (default 3), "size" [w, h] (default 640 × 360), "fps" (default 30).
FrameDraw FormVideo(const Recipe& recipe, VideoFormat& format);

}  // namespace assetgen
