#include "backends/null/NullMedia.h"

#include "backends/null/NullAudio.h"

namespace ts {

void InstallNullMedia(Stage& stage) {
    InstallNullAudio(stage);
}

}  // namespace ts
