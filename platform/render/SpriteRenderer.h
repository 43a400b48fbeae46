#pragma once
#include <memory>

#include "render/Bounds.h"
#include "render/ColorTarget.h"
#include "render/Renderer.h"
#include "render/Sprite.h"

namespace ts {

// Draws a sprite at its object, sized by the sprite (world units at scale 1) and the transform.
class SpriteRenderer : public Renderer, public ColorTarget {
public:
    const TypeInfo& type() const override;
    static const TypeInfo& StaticType();

    std::shared_ptr<Sprite> sprite;
    Color color = Color::white();
    bool flipX = false, flipY = false;  // mirror the picture about the object's origin
    // None draws the sprite whole whatever sprite masks there are.
    SpriteMaskInteraction maskInteraction = SpriteMaskInteraction::None;

    // The drawn picture's box in world space; a point at the object's position without a sprite.
    Bounds bounds() const;

    Color GetColor() const override { return color; }
    void SetColor(Color c) override { color = c; }
    void Submit(DrawContext& ctx) override;

private:
    std::array<Vector3, 4> WorldCorners() const;
};

}  // namespace ts
