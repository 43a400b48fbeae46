#pragma once
#include <memory>

#include "system/SystemOpener.h"

namespace ts {

// The system opener of a run in a window: the desktop's opener program, or in the web build a
// new tab of the browser. One implementation file each.
std::unique_ptr<SystemOpener> MakeWindowOpener();

}  // namespace ts
