/*
 * Tests world points against flat box and circle shapes. OverlapPoint does the shared work,
 * bringing the point into local space and making it relative to the shape's centre, and then
 * leaves the decision to the ContainsLocal of the concrete shape. Rotation and scale are therefore
 * already dealt with when a shape sees the point.
 */
#include "input/Collider2D.h"

#include <cmath>

#include "reflect/TypeBuilder.h"

namespace ts {

const TypeInfo& Collider2D::StaticType() {
    static const TypeInfo t = TypeBuilder<Collider2D>("Collider2D").Field("offset", &Collider2D::offset).Build();
    return t;
}
const TypeInfo& Collider2D::type() const { return StaticType(); }

bool Collider2D::OverlapPoint(Vector3 world) const {
    // Scaled to nothing, it has no area (every point would map onto its centre).
    const Vector3 scale = transform().lossyScale();
    if (scale.x == 0 || scale.y == 0) return false;
    // Local z is dropped, so distance from the shape's plane does not matter; the caller chooses
    // the depth.
    Vector3 local = transform().InverseTransformPoint(world);
    return ContainsLocal(Vector2{local.x, local.y} - offset);
}

Vector3 Collider2D::worldCenter() const { return transform().TransformPoint(offset); }

const TypeInfo& BoxCollider2D::StaticType() {
    static const TypeInfo t = TypeBuilder<BoxCollider2D>("BoxCollider2D", &Collider2D::StaticType())
                                  .Field("size", &BoxCollider2D::size)
                                  .Build();
    return t;
}
const TypeInfo& BoxCollider2D::type() const { return StaticType(); }
TS_REGISTER_TYPE(BoxCollider2D)

bool BoxCollider2D::ContainsLocal(Vector2 p) const {
    // Edges count as inside: with size 1 by 1, x = 0.5 hits and x = 0.51 misses.
    return std::abs(p.x) <= size.x / 2 && std::abs(p.y) <= size.y / 2;
}

const TypeInfo& CircleCollider2D::StaticType() {
    static const TypeInfo t = TypeBuilder<CircleCollider2D>("CircleCollider2D", &Collider2D::StaticType())
                                  .Field("radius", &CircleCollider2D::radius)
                                  .Build();
    return t;
}
const TypeInfo& CircleCollider2D::type() const { return StaticType(); }
TS_REGISTER_TYPE(CircleCollider2D)

bool CircleCollider2D::ContainsLocal(Vector2 p) const { return Vector2::Dot(p, p) <= radius * radius; }

}  // namespace ts
