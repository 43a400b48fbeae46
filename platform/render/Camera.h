#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "core/Component.h"
#include "core/SceneOrder.h"
#include "math/Color.h"
#include "render/CameraView.h"

namespace ts {

// An orthographic camera looking along its object's forward (+z) axis. The main camera is the
// one the stage is drawn through and that scene objects are pressed through.
class Camera : public Component {
public:
    const TypeInfo& type() const override;
    static const TypeInfo& StaticType();

    float orthographicSize = 5;  // half the visible height, world units
    // On screens narrower than this (world units), the view grows until this width fits, so a
    // stage laid out for landscape still shows whole on a phone held upright. 0: no minimum.
    float minVisibleWidth = 0;
    Color backgroundColor{0, 0, 0, 1};
    float nearClipPlane = 0.3f, farClipPlane = 1000;  // world units along the view
    // Sorting layers from back to front. A renderer on a layer not listed is drawn with
    // "Default", which sits where it is listed, or behind every listed layer.
    std::vector<std::string> sortingLayers{"Default"};

    // The active camera on an object tagged "MainCamera", else the first active camera in
    // hierarchy order; null when there is none.
    static Camera* main();
    static Camera* MainOf(const Stage& stage);

    float aspect() const;          // screen width / height
    float viewHalfHeight() const;  // world units, after minVisibleWidth
    CameraView view() const;

    Vector3 WorldToScreenPoint(Vector3 world) const { return view().WorldToScreen(world); }
    Vector3 ScreenToWorldPoint(Vector3 screen) const { return view().ScreenToWorld(screen); }

    // Position of a layer in `sortingLayers` (back to front); names not listed count as
    // "Default" and are reported once.
    int SortingLayerIndex(std::string_view layerName) const;

private:
    Instances<Camera> listed_{this};
};

}  // namespace ts
