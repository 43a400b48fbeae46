/*
 * Supplies window haptics as a NullHaptics object, whatever the window.
 */
#include "backends/null/NullHaptics.h"
#include "backends/sdl/WindowHaptics.h"

namespace ts {

std::unique_ptr<Haptics> MakeWindowHaptics() { return std::make_unique<NullHaptics>(); }

}  // namespace ts
