#pragma once
#include "core/Component.h"
#include "core/SceneOrder.h"
#include "math/Vector.h"

namespace ts {

// A flat shape in its object's local XY plane that scene-object hit-tests find.
class Collider2D : public Component {
public:
    const TypeInfo& type() const override;
    static const TypeInfo& StaticType();

    Vector2 offset;  // the shape's centre, local units

    // Whether a world point, brought into the object's local space, lies in the shape.
    bool OverlapPoint(Vector3 world) const;
    Vector3 worldCenter() const;

protected:
    virtual bool ContainsLocal(Vector2 fromCenter) const = 0;

private:
    Instances<Collider2D> listed_{this};
};

class BoxCollider2D : public Collider2D {
public:
    const TypeInfo& type() const override;
    static const TypeInfo& StaticType();

    Vector2 size{1, 1};  // local units

protected:
    bool ContainsLocal(Vector2 p) const override;
};

// A circle in local units: under a scale that differs on x and y it is an ellipse.
class CircleCollider2D : public Collider2D {
public:
    const TypeInfo& type() const override;
    static const TypeInfo& StaticType();

    float radius = 0.5f;

protected:
    bool ContainsLocal(Vector2 p) const override;
};

}  // namespace ts
