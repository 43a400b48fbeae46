#pragma once
#include <memory>
#include <string>

#include "math/Vector.h"
#include "runtime/Ref.h"

namespace ts {

class Image;
class Sprite;
class SpriteRenderer;
class Transform;

// One logo of a ring, whatever draws it. Ring layouts are in pixels; UI rectangles take them as
// they are, sprite renderers and plain transforms in world units (pixels times `p2w`). Adapters
// hold references only; the ring makes one for a child each time it needs one.
class ILogoItem {
public:
    virtual ~ILogoItem() = default;
    virtual void SetSprite(std::shared_ptr<Sprite> sprite, const std::string& sortingLayer, int order) = 0;
    virtual void ApplyLayout(Vector2 pos, Vector2 size, float p2w, bool keepAspect) = 0;
    virtual void SetAlpha(float a) = 0;
    virtual void SetVisible(bool v) = 0;
    // Where the child is, and where a layout at `pos` puts it, both in the child's own units.
    virtual Vector2 ReadPosition() const = 0;
    virtual Vector2 TargetFor(Vector2 pos, float p2w) const = 0;
    virtual const char* Name() const = 0;  // for the layout diagnosis
};

// A child drawn by a UI image on a rectangle transform.
class UguiItem final : public ILogoItem {
public:
    UguiItem(Image& img, bool normalizeAnchors);
    void SetSprite(std::shared_ptr<Sprite> sprite, const std::string& sortingLayer, int order) override;
    void ApplyLayout(Vector2 pos, Vector2 size, float p2w, bool keepAspect) override;
    void SetAlpha(float a) override;
    void SetVisible(bool v) override;
    Vector2 ReadPosition() const override;
    Vector2 TargetFor(Vector2 pos, float) const override { return pos; }
    const char* Name() const override { return "UguiItem"; }

    Ref<Image> img;
    bool normalizeAnchors;  // centred anchors and pivot before layout
};

// A child drawn by a sprite renderer: placed in world units, scaled so that its sprite fills
// the layout's box.
class SpriteItem final : public ILogoItem {
public:
    explicit SpriteItem(SpriteRenderer& sr);
    void SetSprite(std::shared_ptr<Sprite> sprite, const std::string& sortingLayer, int order) override;
    void ApplyLayout(Vector2 pos, Vector2 size, float p2w, bool keepAspect) override;
    void SetAlpha(float a) override;
    void SetVisible(bool v) override;
    Vector2 ReadPosition() const override;
    Vector2 TargetFor(Vector2 pos, float p2w) const override { return pos * p2w; }
    const char* Name() const override { return "SpriteItem"; }

    Ref<SpriteRenderer> sr;
};

// A child with neither: it only takes its place.
class RawTransformItem final : public ILogoItem {
public:
    explicit RawTransformItem(Transform& t);
    void SetSprite(std::shared_ptr<Sprite>, const std::string&, int) override {}
    void ApplyLayout(Vector2 pos, Vector2 size, float p2w, bool keepAspect) override;
    void SetAlpha(float) override {}
    void SetVisible(bool) override {}
    Vector2 ReadPosition() const override;
    Vector2 TargetFor(Vector2 pos, float p2w) const override;
    const char* Name() const override { return "RawTransformItem"; }

    Ref<Transform> t;
};

}  // namespace ts
