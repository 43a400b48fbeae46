#include "backends/null/NullMedia.h"

#include "backends/null/NullAudio.h"
#include "backends/null/NullVideo.h"

namespace ts {

void InstallNullMedia(Stage& stage) {
    InstallNullAudio(stage);
    InstallNullVideo(stage);
}

}  // namespace ts
