#pragma once
// The demo's transformation videos: the form's name and colour, with motion.
#include "Recipe.h"
#include "VideoEncoder.h"
#include "Wav.h"

namespace assetgen {

// Recipe: "title" (the form's name, large), "subtitle", "color", "accent", "seconds"
// (default 3), "size" [w, h] (default 640 × 360), "fps" (default 30).
FrameDraw FormVideo(const Recipe& recipe, VideoFormat& format);

// The video's sound track, as long as its pictures: the recipe's "sound" (sound layers, see
// Synth.h), or a swell rising to a chime, its pitches drawn from the resource path.
Pcm FormVideoSound(const Recipe& recipe, const VideoFormat& format);

}  // namespace assetgen
