#include "core/Application.h"

namespace ts {
int Application::targetFrameRate = -1;  // -1: the display's own rate
}  // namespace ts
