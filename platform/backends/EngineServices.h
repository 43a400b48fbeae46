#pragma once
#include <functional>

namespace ts {

class Resources;
class Stage;

// The services every backend gives a stage alike: resources, tweens and animators, then the
// backend's own sound, video and drawing (`media`), then pointer input and the back action.
// In that order because it is the order of their steps within a frame phase.
void InstallEngineServices(Stage& stage, const std::function<void(Resources&)>& media);

}  // namespace ts
