#pragma once
#include "Options.h"

namespace ts {

// Runs the program as the options say and returns its exit status. The host's loop: each
// pass plays the input script's due steps, hands the backend's events to the stage, then runs
// one frame (Stage::RunFrame), headless with exact 1/60 s frames, in a window on the wall
// clock, paced to the stage's target frame rate.
int Run(const Options& options);

}  // namespace ts
