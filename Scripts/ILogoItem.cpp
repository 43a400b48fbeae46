/*
 * Lets one ring layout, given in pixels, drive a UI image, a sprite renderer or a bare transform.
 * ApplyLayout writes the place in the child's own units, and ReadPosition answers in those same
 * units, so it can be compared with TargetFor.
 */
#include "ILogoItem.h"

#include <algorithm>

#include "core/RectTransform.h"
#include "render/SpriteRenderer.h"
#include "ui/Image.h"

namespace ts {

UguiItem::UguiItem(Image& img, bool normalizeAnchors) : img(&img), normalizeAnchors(normalizeAnchors) {}
SpriteItem::SpriteItem(SpriteRenderer& sr) : sr(&sr) {}
RawTransformItem::RawTransformItem(Transform& t) : t(&t) {}

void UguiItem::SetSprite(std::shared_ptr<Sprite> sprite, const std::string&, int) { img->sprite = std::move(sprite); }

void UguiItem::ApplyLayout(Vector2 pos, Vector2 size, float, bool) {
    auto* rt = dynamic_cast<RectTransform*>(&img->transform());
    if (!rt) return;
    // Set before position and size, so that both are applied against centred anchors.
    if (normalizeAnchors) {
        rt->setAnchorMin({0.5f, 0.5f});
        rt->setAnchorMax({0.5f, 0.5f});
        rt->setPivot({0.5f, 0.5f});
    }
    rt->setAnchoredPosition(pos);
    rt->setSizeDelta(size);
}

void UguiItem::SetAlpha(float a) { img->color.a = a; }
void UguiItem::SetVisible(bool v) { img->enabled = v; }

Vector2 UguiItem::ReadPosition() const {
    auto* rt = dynamic_cast<RectTransform*>(&img->transform());
    return rt ? rt->anchoredPosition() : Vector2{};
}

void SpriteItem::SetSprite(std::shared_ptr<Sprite> sprite, const std::string& sortingLayer, int order) {
    sr->sprite = std::move(sprite);
    // An empty layer name keeps the renderer's current layer; the order is written regardless.
    if (!sortingLayer.empty()) sr->sortingLayerName = sortingLayer;
    sr->sortingOrder = order;
}

void SpriteItem::ApplyLayout(Vector2 pos, Vector2 size, float p2w, bool keepAspect) {
    Transform& t = sr->transform();
    t.setLocalPosition({pos.x * p2w, pos.y * p2w, t.localPosition().z});
    // The sprite's size is the divisor below, so a missing sprite or a zero side counts as 1.
    Vector2 s = sr->sprite ? sr->sprite->size() : Vector2{1, 1};
    if (s.x <= 0) s.x = 1;
    if (s.y <= 0) s.y = 1;
    // A 200 px box at p2w 0.01 is 2 units wide, so a sprite 4 units wide gets scale 0.5.
    Vector2 scale{size.x * p2w / s.x, size.y * p2w / s.y};
    // The smaller factor keeps the whole sprite inside the box: 0.5 and 0.25 become 0.25 on both
    // axes.
    if (keepAspect) scale.x = scale.y = std::min(scale.x, scale.y);
    float z = t.localScale().z;
    t.setLocalScale({scale.x, scale.y, z == 0 ? 1 : z});
}

void SpriteItem::SetAlpha(float a) { sr->color.a = a; }
void SpriteItem::SetVisible(bool v) { sr->enabled = v; }

Vector2 SpriteItem::ReadPosition() const {
    Vector3 p = sr->transform().localPosition();
    return {p.x, p.y};
}

// A rectangle takes pixels and size; a plain transform takes only the scaled position and keeps
// its depth.
void RawTransformItem::ApplyLayout(Vector2 pos, Vector2 size, float p2w, bool) {
    if (auto* rt = dynamic_cast<RectTransform*>(t.get())) {
        rt->setAnchoredPosition(pos);
        rt->setSizeDelta(size);
        return;
    }
    t->setLocalPosition({pos.x * p2w, pos.y * p2w, t->localPosition().z});
}

Vector2 RawTransformItem::ReadPosition() const {
    if (auto* rt = dynamic_cast<RectTransform*>(t.get())) return rt->anchoredPosition();
    Vector3 p = t->localPosition();
    return {p.x, p.y};
}

// Must choose units by the same test as ApplyLayout, or the target would not match the place it
// sets.
Vector2 RawTransformItem::TargetFor(Vector2 pos, float p2w) const {
    return dynamic_cast<RectTransform*>(t.get()) ? pos : pos * p2w;
}

}  // namespace ts
