#pragma once
#include "math/Quaternion.h"
#include "math/Vector.h"

namespace ts {

// An orthographic view taken once and used for many points. Screen points are pixels with the
// origin at the bottom-left and y up; their z is the depth along the view direction (world
// units from the camera).
struct CameraView {
    Vector3 position;
    Quaternion rotation;
    float halfWidth = 1, halfHeight = 1;  // world units
    Vector2 screen{1, 1};                 // pixels

    Vector3 WorldToScreen(Vector3 world) const;
    Vector3 ScreenToWorld(Vector3 screenPoint) const;
    Vector3 forward() const { return rotation * Vector3::forward(); }
};

}  // namespace ts
