/*
 * Registers the camera's fields, chooses a stage's main camera, and computes the visible area and
 * the draw index of a sorting layer. The view's sizes are derived afresh on each call from the
 * fields and the screen size of the camera's stage, so a change to either shows in the next view.
 */
#include "render/Camera.h"

#include <set>

#include "core/SceneOrder.h"
#include "reflect/TypeBuilder.h"
#include "render/Screen.h"
#include "runtime/Log.h"

namespace ts {

const TypeInfo& Camera::StaticType() {
    // Built once, on the first call; the registration below makes sure that call happens.
    static const TypeInfo t = TypeBuilder<Camera>("Camera")
                                  .Field("orthographicSize", &Camera::orthographicSize, AtLeast(0.01))  // 0: no view
                                  .Field("minVisibleWidth", &Camera::minVisibleWidth)
                                  .Field("backgroundColor", &Camera::backgroundColor)
                                  .Field("nearClipPlane", &Camera::nearClipPlane)
                                  .Field("farClipPlane", &Camera::farClipPlane)
                                  .Field("sortingLayers", &Camera::sortingLayers)
                                  .Build();
    return t;
}
const TypeInfo& Camera::type() const { return StaticType(); }
TS_REGISTER_TYPE(Camera)

Camera* Camera::main() {
    Stage* s = Stage::Current();
    return s ? MainOf(*s) : nullptr;
}

Camera* Camera::MainOf(const Stage& stage) {
    // The first tagged one in hierarchy order, or else the first: the few cameras of all stages
    // are placed and compared, which costs far less than a walk of the scene (every frame draws).
    static std::vector<uint32_t> key, firstKey, taggedKey;  // kept: nothing from the heap per call
    Camera* first = nullptr;
    Camera* tagged = nullptr;
    for (Camera* c : Instances<Camera>::all()) {
        key.clear();
        if (!SceneOrderKey(stage, *c, key)) continue;
        // The kept keys still hold values from an earlier call, so the null test must come before
        // the comparison.
        if (!first || key < firstKey) first = c, firstKey = key;
        if (c->gameObject().CompareTag("MainCamera") && (!tagged || key < taggedKey)) tagged = c, taggedKey = key;
    }
    return tagged ? tagged : first;
}

// A screen without height counts as square, which avoids a division by zero.
float Camera::aspect() const {
    Vector2 s = Screen::SizeOf(stage());
    return s.y > 0 ? s.x / s.y : 1.f;
}

// Half the height shown, raised when the width would fall below minVisibleWidth. With
// orthographicSize 5 and aspect 0.5 the width is 5; a minVisibleWidth of 8 raises the result to 8
// / (2 * 0.5) = 8. Zero or less turns the minimum off.
float Camera::viewHalfHeight() const {
    float a = aspect();
    float h = orthographicSize;
    if (minVisibleWidth > 0 && a > 0 && 2 * h * a < minVisibleWidth) h = minVisibleWidth / (2 * a);
    return h;
}

CameraView Camera::view() const {
    CameraView v;
    v.position = transform().position();
    v.rotation = transform().rotation();
    v.halfHeight = viewHalfHeight();
    v.halfWidth = v.halfHeight * aspect();
    v.screen = Screen::SizeOf(stage());
    return v;
}

// The position in sortingLayers, or that of "Default" for an unlisted name: with Back, Default,
// Front, "Front" gives 2 and "Smoke" gives 1. The result is -1 when "Default" is needed but not
// listed.
int Camera::SortingLayerIndex(std::string_view layerName) const {
    int defaultIndex = -1;
    for (size_t i = 0; i < sortingLayers.size(); ++i) {
        if (sortingLayers[i] == layerName) return int(i);
        if (sortingLayers[i] == "Default") defaultIndex = int(i);
    }
    if (layerName != "Default") {
        // Shared by all cameras, so an unlisted name is reported once per run, not once per camera
        // or frame.
        static std::set<std::string, std::less<>> reported;
        if (reported.insert(std::string(layerName)).second)
            Log::Warning(
                "sorting layer '" + std::string(layerName) + "' is not listed on the camera; drawn as 'Default'", this);
    }
    return defaultIndex;
}

}  // namespace ts
