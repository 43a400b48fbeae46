#include "backends/null/NullBackend.h"

#include "backends/null/NullMedia.h"
#include "content/Resources.h"
#include "core/Stage.h"

namespace ts {

void InstallNullBackend(Stage& stage) {
    Resources::Install(stage);
    InstallNullMedia(stage);
}

}  // namespace ts
