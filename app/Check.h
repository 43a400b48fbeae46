#pragma once
#include "Options.h"

namespace ts {

// `toystage check`: loads the stage headless, as a run would, without playing it, and prints
// every problem the load reported, one line each, then a count. The exit status is kExitOk when
// clean, kExitFailed with errors (or with warnings under --strict).
int Check(const Options& options);

}  // namespace ts
