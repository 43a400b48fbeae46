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

    Vector3 WorldToScreen(Vector3 world) const { return projection().Apply(world); }
    Vector3 ScreenToWorld(Vector3 screenPoint) const;
    Vector3 forward() const { return rotation * Vector3::forward(); }

    // World to screen as one affine map, worked out once for the many points of a frame.
    struct Projection {
        Vector3 x, y, depth;  // pixels (depth: world units) per world unit along each world axis
        Vector3 offset;
        Vector3 Apply(Vector3 w) const {
            return {Vector3::Dot(x, w) + offset.x, Vector3::Dot(y, w) + offset.y, Vector3::Dot(depth, w) + offset.z};
        }
        bool operator==(const Projection&) const = default;
    };
    Projection projection() const;
};

}  // namespace ts
