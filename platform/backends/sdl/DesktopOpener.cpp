/*
 * Makes PosixOpener the SystemOpener that callers of MakeWindowOpener receive and own.
 */
#include "backends/sdl/WindowOpener.h"
#include "system/PosixOpener.h"

namespace ts {

std::unique_ptr<SystemOpener> MakeWindowOpener() { return std::make_unique<PosixOpener>(); }

}  // namespace ts
