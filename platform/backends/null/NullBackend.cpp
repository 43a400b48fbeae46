#include "backends/null/NullBackend.h"

#include "anim/Animators.h"
#include "backends/null/NullInput.h"
#include "backends/null/NullMedia.h"
#include "backends/null/NullRender.h"
#include "content/Resources.h"
#include "core/Stage.h"
#include "input/BackAction.h"
#include "tween/Tweener.h"

namespace ts {

void InstallNullBackend(Stage& stage) {
    Resources::Install(stage);
    Tweener::Install(stage);
    Animators::Install(stage);
    InstallNullMedia(stage);
    InstallNullRender(stage);
    InstallNullInput(stage);
    BackAction::Install(stage);
}

}  // namespace ts
