/*
 * Installs the stage's services one after another and calls `media` between the animators and
 * pointer input, handing it the resources service made first.
 */
#include "backends/EngineServices.h"

#include "anim/Animators.h"
#include "content/Resources.h"
#include "input/BackAction.h"
#include "input/PointerInput.h"
#include "tween/Tweener.h"

namespace ts {

void InstallEngineServices(Stage& stage, const std::function<void(Resources&)>& media) {
    Resources& resources = Resources::Install(stage);
    Tweener::Install(stage);
    Animators::Install(stage);
    media(resources);
    PointerInput::Install(stage);
    BackAction::Install(stage);
}

}  // namespace ts
