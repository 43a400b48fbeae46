#include "render/CameraView.h"

namespace ts {

CameraView::Projection CameraView::projection() const {
    // The view's axes in the world: a point's coordinate along each is its dot product with it.
    const Vector3 right = rotation * Vector3{1, 0, 0}, up = rotation * Vector3{0, 1, 0}, ahead = forward();
    Projection p;
    p.x = right * (0.5f * screen.x / halfWidth);
    p.y = up * (0.5f * screen.y / halfHeight);
    p.depth = ahead;
    p.offset = {0.5f * screen.x - Vector3::Dot(p.x, position), 0.5f * screen.y - Vector3::Dot(p.y, position),
                -Vector3::Dot(ahead, position)};
    return p;
}

Vector3 CameraView::ScreenToWorld(Vector3 p) const {
    Vector3 local{(p.x / screen.x - 0.5f) * 2 * halfWidth, (p.y / screen.y - 0.5f) * 2 * halfHeight, p.z};
    return position + rotation * local;
}

}  // namespace ts
