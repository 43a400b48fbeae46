#pragma once
#include <memory>

#include "system/Haptics.h"

namespace ts {

// The vibration of a run in a window: none on a desktop, the browser's where it offers one.
std::unique_ptr<Haptics> MakeWindowHaptics();

}  // namespace ts
