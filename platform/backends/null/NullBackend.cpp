/*
 * Gives InstallEngineServices a callback that installs media before rendering, and adds pointer
 * input after that call returns.
 */
#include "backends/null/NullBackend.h"

#include "backends/EngineServices.h"
#include "backends/null/NullInput.h"
#include "backends/null/NullMedia.h"
#include "backends/null/NullRender.h"

namespace ts {

void InstallNullBackend(Stage& stage) {
    InstallEngineServices(stage, [&stage](Resources&) {
        InstallNullMedia(stage);
        InstallNullRender(stage);
    });
    InstallNullInput(stage);
}

}  // namespace ts
