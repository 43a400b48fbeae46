#pragma once
#include "backends/sdl/DecodeAhead.h"

namespace ts {

class Resources;

// The pictures and sounds of a stage, queued on `ahead` after its first frame: first those its
// file named, as loaded, in the order they were loaded; then the other pictures and short WAV
// sounds in its folder, which components name as they run ("Audio/Morvane/open"), found by a
// look through the folder on one of the threads. Frame thread.
void DecodeStageAhead(DecodeAhead& ahead, const Resources& resources);

}  // namespace ts
