/*
 * Builds, combines and applies rotations stored as quaternions, with angles in degrees at the
 * interface and radians inside. Rotating a vector and reading Euler angles both assume unit
 * length, which AngleAxis gives for a non-zero axis and Slerp restores at its end.
 */
#include "math/Quaternion.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace ts {
namespace {
constexpr float kDeg2Rad = std::numbers::pi_v<float> / 180.f;
constexpr float kRad2Deg = 180.f / std::numbers::pi_v<float>;
}  // namespace

float Repeat360(float degrees) {
    // fmod keeps the sign of its input: -90 stays -90 and becomes 270 below, while 725 becomes 5.
    float r = std::fmod(degrees, 360.f);
    if (r < 0) r += 360.f;
    if (r >= 360.f) r -= 360.f;  // fmod of a tiny negative can round up to 360
    return r;
}

Quaternion Quaternion::AngleAxis(float degrees, Vector3 axis) {
    Vector3 n = axis.Normalized();
    // A quaternion holds half the angle: 90 degrees about y gives y and w of about 0.707 each.
    float h = degrees * kDeg2Rad * 0.5f;
    float s = std::sin(h);
    return {n.x * s, n.y * s, n.z * s, std::cos(h)};
}

Quaternion Quaternion::Euler(Vector3 d) {
    // Z, then X, then Y: q = qy * qx * qz
    return AngleAxis(d.y, Vector3::up()) * AngleAxis(d.x, Vector3::right()) *
           AngleAxis(d.z, Vector3::forward());
}

// The right-hand rotation is applied first, so the order of operands matters.
Quaternion Quaternion::operator*(const Quaternion& o) const {
    return {w * o.x + x * o.w + y * o.z - z * o.y, w * o.y - x * o.z + y * o.w + z * o.x,
            w * o.z + x * o.y - y * o.x + z * o.w, w * o.w - x * o.x - y * o.y - z * o.z};
}

Vector3 Quaternion::operator*(Vector3 v) const {
    Vector3 u{x, y, z};
    // Equals q * v * conjugate(q) for a unit quaternion, with two cross products instead of two
    // full multiplications.
    Vector3 t = Vector3::Cross(u, v) * 2.f;
    return v + t * w + Vector3::Cross(u, t);
}

Vector3 Quaternion::eulerAngles() const {
    // Inverse of q = qy(Y) * qx(X) * qz(Z); rows of the rotation matrix.
    float m12 = 2 * (y * z - w * x);  // -sin(X)
    // Rounding can push the sine slightly past 1, where asin would return NaN.
    float sx = std::clamp(-m12, -1.f, 1.f);
    float ex, ey, ez;
    if (std::fabs(sx) < 0.99999f) {
        ex = std::asin(sx);
        ey = std::atan2(2 * (x * z + w * y), 1 - 2 * (x * x + y * y));
        ez = std::atan2(2 * (x * y + w * z), 1 - 2 * (x * x + z * z));
    } else {  // gimbal lock: fold Z into Y
        // Within about a quarter degree of straight up or down, Y and Z turn about the same axis
        // and only their combination can be recovered.
        ex = sx > 0 ? std::numbers::pi_v<float> / 2 : -std::numbers::pi_v<float> / 2;
        ey = std::atan2(-2 * (x * z - w * y), 1 - 2 * (y * y + z * z));
        ez = 0;
    }
    return {Repeat360(ex * kRad2Deg), Repeat360(ey * kRad2Deg), Repeat360(ez * kRad2Deg)};
}

Quaternion Quaternion::Slerp(const Quaternion& a, const Quaternion& b0, float t) {
    t = std::clamp(t, 0.f, 1.f);
    Quaternion b = b0;
    float cosom = a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
    // q and -q are the same rotation; flipping one takes the shorter way round.
    if (cosom < 0) {
        cosom = -cosom;
        b = {-b.x, -b.y, -b.z, -b.w};
    }
    float k0, k1;
    // Nearly equal rotations make sin(om) approach zero, so plain linear weights avoid the
    // division.
    if (cosom > 0.9995f) {
        k0 = 1 - t;
        k1 = t;
    } else {
        float om = std::acos(cosom), so = std::sin(om);
        k0 = std::sin((1 - t) * om) / so;
        k1 = std::sin(t * om) / so;
    }
    Quaternion r{a.x * k0 + b.x * k1, a.y * k0 + b.y * k1, a.z * k0 + b.z * k1, a.w * k0 + b.w * k1};
    // Linear weights cut slightly inside the unit sphere, so the length is restored.
    float n = std::sqrt(r.x * r.x + r.y * r.y + r.z * r.z + r.w * r.w);
    return {r.x / n, r.y / n, r.z / n, r.w / n};
}

}  // namespace ts
