#include "render/CameraView.h"

namespace ts {

Vector3 CameraView::WorldToScreen(Vector3 world) const {
    Vector3 local = Quaternion::Inverse(rotation) * (world - position);
    return {(local.x / halfWidth * 0.5f + 0.5f) * screen.x, (local.y / halfHeight * 0.5f + 0.5f) * screen.y, local.z};
}

Vector3 CameraView::ScreenToWorld(Vector3 p) const {
    Vector3 local{(p.x / screen.x - 0.5f) * 2 * halfWidth, (p.y / screen.y - 0.5f) * 2 * halfHeight, p.z};
    return position + rotation * local;
}

}  // namespace ts
