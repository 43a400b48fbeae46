/*
 * Arranges the children of an object in a ring and shrinks them as their number grows. Each child
 * is wrapped in an item for an Image, a SpriteRenderer or a bare transform, and the layout talks
 * to it through that common interface. Refresh performs a pass and ends by storing a snapshot of
 * settings, sprites and target positions. OnFrame compares the present state with that snapshot at
 * intervals and refreshes on a difference, and it can also copy the alpha of a source onto the
 * children. isRefreshing keeps a pass from starting another one.
 */
#include "MultiLogoList.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include "LinePath.h"
#include "core/RectTransform.h"
#include "core/Stage.h"
#include "reflect/TypeBuilder.h"
#include "render/SpriteRenderer.h"
#include "runtime/Guard.h"
#include "runtime/Log.h"
#include "ui/Image.h"

namespace ts {

const TypeInfo& MultiLogoList::StaticType() {
    using M = MultiLogoList;
    // cachedChildCount and positions are exposed as readings, without a way to set them. The
    // AddLogo wrapper drops the returned object, and its plus sign turns the lambda into a plain
    // function pointer.
    static const TypeInfo t =
        TypeBuilder<M>("MultiLogoList")
            .RunsAtDesignTime()
            .Field("renderMode", &M::renderMode)
            .Field("logoPre", &M::logoPre)
            .Field("radius", &M::radius)
            .Field("baseSize", &M::baseSize)
            .Field("pixelToWorld", &M::pixelToWorld)
            .Field("keepAspect", &M::keepAspect)
            .Field("sortingLayerName", &M::sortingLayerName)
            .Field("orderInLayer", &M::orderInLayer)
            .Field("scaleMultiplier", &M::scaleMultiplier, Between(0.1, 1))
            .Field("countFactor", &M::countFactor)
            .Field("autoRefresh", &M::autoRefresh)
            .Field("alphaSource", &M::alphaSource)
            .Field("alphaSourceSprite", &M::alphaSourceSprite)
            .Field("normalizeAnchors", &M::normalizeAnchors)
            .Field("autoHideUnusedRenderer", &M::autoHideUnusedRenderer)
            .Reading("cachedChildCount", [](const M& m) { return m.cachedChildCount; })
            .Reading("positions", [](const M& m) { return m.Positions(); })
            .Op("Refresh", &M::Refresh)
            .Command("Refresh")
            .Op("AddLogo", +[](M& m, std::shared_ptr<Sprite> s) { m.AddLogo(std::move(s)); })
            .Command("Add Logo")
            .Op("ClearAllImages", &M::ClearAllImages)
            .Command("Clear All Images")
            .Op("ConvertChildrenToCurrentMode", &M::ConvertChildrenToCurrentMode)
            .Command("转换子物体到当前模式")
            .Op("DumpLayout", &M::DumpLayout)
            .Command("打印布局诊断")
            .Build();
    return t;
}
const TypeInfo& MultiLogoList::type() const { return StaticType(); }
TS_REGISTER_TYPE(MultiLogoList)

namespace {
// Compares with a tolerance relative to the larger value: 100 and 100.00005 count as equal, 100
// and 100.001 do not. The tiny absolute term is needed for zero, since with a relative tolerance
// alone 0 would not equal 0 and the ring would look changed at each check.
bool Approximately(float a, float b) {
    return std::abs(b - a) <
           std::max(1e-6f * std::max(std::abs(a), std::abs(b)), std::numeric_limits<float>::denorm_min() * 8);
}
// Stays squared to save a root, so a limit compared with it has to be a squared distance as well.
float SqrDistance(Vector2 a, Vector2 b) { return (a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y); }
// The arguments go to a C format function, so strings must be passed as char pointers. Output
// beyond 255 bytes is cut off.
std::string Format(const char* fmt, auto... args) {
    char buf[256];
    std::snprintf(buf, sizeof buf, fmt, args...);
    return buf;
}
// Rounded to `decimals` first, so that a tiny negative reads as 0, not -0.
double Fixed(float v, int decimals) {
    double f = std::pow(10.0, decimals);
    // Adding 0.0 turns a negative zero into a positive one: -0.001 at two decimals rounds to -0
    // and comes out as 0.
    return std::round(double(v) * f) / f + 0.0;
}
std::string Vec(Vector2 v) { return Format("(%.2f, %.2f)", Fixed(v.x, 2), Fixed(v.y, 2)); }
std::string Vec(Vector3 v) { return Format("(%.2f, %.2f, %.2f)", Fixed(v.x, 2), Fixed(v.y, 2), Fixed(v.z, 2)); }
}  // namespace

// Gives the ring positions, with angles in degrees and 90 pointing along positive y. No children
// give an empty list and a single one sits in the centre whatever the radius. From four on they
// start at 90 and are spread evenly: four at radius r land at about (0, r), (-r, 0), (0, -r) and
// (r, 0).
std::vector<Vector2> MultiLogoList::ComputePositions(int count, float r) {
    std::vector<Vector2> out;
    if (count <= 0) return out;
    if (count == 1) return {Vector2{}};
    auto at = [r](float deg) { return Vector2{r * std::cos(deg * kDegToRad), r * std::sin(deg * kDegToRad)}; };
    // Two children lie side by side at (-r, 0) and (r, 0); the general formula would put them one
    // above the other, at 90 and 270 degrees.
    if (count == 2) return {at(180), at(360)};
    if (count == 3) return {at(90), at(210), at(330)};
    out.reserve(size_t(count));
    for (int i = 0; i < count; ++i) out.push_back(at(90 + float(i) * 360.f / float(count)));
    return out;
}

// Reads where the children really are, not where the layout wants them. It uses ItemFor and not
// GetItem, so reading the positions logs no warnings.
std::vector<Vector2> MultiLogoList::Positions() const {
    std::vector<Vector2> out;
    for (Transform* child : transform().children()) {
        Item item = ItemFor(*child);
        out.push_back(AsItem(item).ReadPosition());
    }
    return out;
}

// Size factor for a number of children, running from 1 for a single child towards countFactor as
// more are added. With scaleMultiplier 0.5 and countFactor 0.4, three children give t = 0.25 and a
// factor of 0.4 + 0.6 * 0.25 = 0.55.
float MultiLogoList::SizeScale(int count) const {
    float t = std::clamp(std::pow(scaleMultiplier, float(count - 1)), 0.f, 1.f);
    return countFactor + (1 - countFactor) * t;
}

// The returned reference points into the given variant, so the caller has to keep the item in a
// variable for as long as it uses the reference.
ILogoItem& MultiLogoList::AsItem(Item& item) {
    return std::visit([](auto& i) -> ILogoItem& { return i; }, item);
}

namespace {
// A child's two kinds of renderer, found in one pass over its components.
struct Renderers {
    Image* img = nullptr;
    SpriteRenderer* sr = nullptr;
};
Renderers RenderersOf(const Transform& t) {
    Renderers r;
    for (const auto& c : t.gameObject().components()) {
        // The first component of each kind wins. One recognised as an Image needs no second test,
        // hence the continue.
        if (!r.img)
            if ((r.img = dynamic_cast<Image*>(c.get()))) continue;
        if (!r.sr) r.sr = dynamic_cast<SpriteRenderer*>(c.get());
    }
    return r;
}
}  // namespace

// Prefers the renderer that belongs to the current mode, then takes the other kind, and falls back
// to the bare transform. Each child therefore gets an item and a place in the ring, even one with
// nothing to display.
MultiLogoList::Item MultiLogoList::ItemFor(Transform& t) const {
    Renderers r = RenderersOf(t);
    if (renderMode == LogoRenderMode::SpriteRenderer) {
        if (r.sr) return SpriteItem(*r.sr);
        if (r.img) return UguiItem(*r.img, normalizeAnchors);
    } else {
        if (r.img) return UguiItem(*r.img, normalizeAnchors);
        if (r.sr) return SpriteItem(*r.sr);
    }
    return RawTransformItem(t);
}

// Same choice as ItemFor, with a warning for a child that has no renderer. Frequent readers such
// as IsDirty call ItemFor instead.
MultiLogoList::Item MultiLogoList::GetItem(Transform& t) {
    Item item = ItemFor(t);
    if (std::holds_alternative<RawTransformItem>(item)) {
        Handle h = t.gameObject().handle();
        // The key packs the handle's index into the upper 32 bits and its generation into the
        // lower ones. A child is reported once, and a new object that reuses the index with
        // another generation is reported in its own right.
        if (warnedChildren.insert(uint64_t(h.index) << 32 | h.generation).second)
            Log::Warning("[MultiLogoList] 子物体 '" + t.gameObject().name +
                             "' 上既没有 Image 也没有 SpriteRenderer，只会参与排布、不显示内容。",
                         &t.gameObject());
    }
    return item;
}

// Goes by the renderer the item really uses, not by the mode. A child that fell back to the other
// kind keeps it visible, and a bare transform has nothing switched off.
void MultiLogoList::HideOtherRenderer(Transform& t, const Item& used) const {
    if (!autoHideUnusedRenderer) return;
    if (std::holds_alternative<UguiItem>(used)) {
        if (auto* sr = t.gameObject().GetComponent<SpriteRenderer>()) sr->enabled = false;
    } else if (std::holds_alternative<SpriteItem>(used)) {
        if (auto* img = t.gameObject().GetComponent<Image>()) img->enabled = false;
    }
}

void MultiLogoList::Refresh() {
    // Work inside a pass can raise further change notices; the flag turns those away so that a
    // pass does not nest in itself.
    if (isRefreshing) return;
    isRefreshing = true;
    // A pass that fails part-way leaves the ring able to lay out again.
    Guarded(this, "MultiLogoList.Refresh", [&] { DoRefresh(); });
    isRefreshing = false;
}

void MultiLogoList::DoRefresh() {
    std::vector<Item> items;
    // A copy of the list, so the pass keeps walking the same children even if the hierarchy
    // changes underneath it.
    std::vector<Transform*> children = transform().children();
    items.reserve(children.size());
    for (Transform* child : children) {
        Item& item = items.emplace_back(GetItem(*child));
        AsItem(item).SetVisible(true);
        HideOtherRenderer(*child, item);
    }
    std::vector<Vector2> positions;
    if (!items.empty()) {
        positions = ComputePositions(int(items.size()), radius);
        // One size serves all children, since it depends on their number and not on their place in
        // the ring.
        Vector2 size = baseSize * SizeScale(int(items.size()));
        for (size_t i = 0; i < items.size(); ++i)
            AsItem(items[i]).ApplyLayout(positions[i], size, pixelToWorld, keepAspect);
    }
    // Taken last, and also for an empty ring, so the snapshot describes a finished pass.
    UpdateSnapshot(positions);
}

// Stores what IsDirty compares. A setting added to one of the two has to be added to the other, or
// its change goes unnoticed.
void MultiLogoList::UpdateSnapshot(const std::vector<Vector2>& positions) {
    const std::vector<Transform*>& children = transform().children();
    cachedChildCount = int(children.size());
    cachedMode = renderMode;
    cachedRadius = radius;
    cachedBaseSize = baseSize;
    cachedScaleMultiplier = scaleMultiplier;
    cachedCountFactor = countFactor;
    cachedPixelToWorld = pixelToWorld;
    cachedKeepAspect = keepAspect;
    cachedSprites.resize(children.size());
    cachedTargets.resize(children.size());
    for (size_t i = 0; i < children.size(); ++i) {
        cachedSprites[i] = GetChildSprite(*children[i]);
        // A child without a computed position gets a zero target, so the list keeps one entry for
        // each child.
        cachedTargets[i] = i < positions.size() ? positions[i] : Vector2{};
    }
}

// Looks only at the renderer of the current mode; a child shown through the other kind counts as
// having no sprite. IsDirty applies the same rule, and the two must agree, or the ring would seem
// changed at each check.
std::shared_ptr<Sprite> MultiLogoList::GetChildSprite(const Transform& t) const {
    if (renderMode == LogoRenderMode::SpriteRenderer) {
        auto* sr = t.gameObject().GetComponent<SpriteRenderer>();
        return sr ? sr->sprite : nullptr;
    }
    auto* img = t.gameObject().GetComponent<Image>();
    return img ? img->sprite : nullptr;
}

void MultiLogoList::OnFrame() {
    // Comparing all children is spread out to one frame in DirtyCheckInterval. The alpha below is
    // copied on each frame, so a fade stays smooth.
    if (++dirtyCheckCounter >= DirtyCheckInterval) {
        dirtyCheckCounter = 0;
        TryAutoRefresh();
    }
    // Without a source the children's own alpha values are left untouched.
    if (alphaSource || alphaSourceSprite) ApplyAlpha(GetSourceAlpha());
}

void MultiLogoList::OnChildrenChanged() {
    if (!isRefreshing) TryAutoRefresh();
}

// An edited setting leads straight to a new layout, without asking IsDirty first.
void MultiLogoList::OnSettingsEdited() {
    if (autoRefresh) Refresh();
}

void MultiLogoList::TryAutoRefresh() {
    if (autoRefresh && !isRefreshing && IsDirty()) Refresh();
}

// Tells whether anything differs from the last snapshot. The settings are compared first, and the
// children are visited only when those and the child count still match.
bool MultiLogoList::IsDirty() const {
    // A negative count means that no snapshot has been taken yet.
    if (cachedChildCount < 0) return true;
    if (renderMode != cachedMode) return true;
    if (!Approximately(radius, cachedRadius)) return true;
    Vector2 d = baseSize - cachedBaseSize;
    // A squared length of 1e-10 stands for a change of 0.00001 in baseSize.
    if (d.x * d.x + d.y * d.y >= 1e-10f) return true;
    if (!Approximately(scaleMultiplier, cachedScaleMultiplier) || !Approximately(countFactor, cachedCountFactor) ||
        !Approximately(pixelToWorld, cachedPixelToWorld))
        return true;
    if (keepAspect != cachedKeepAspect) return true;
    const std::vector<Transform*>& children = transform().children();
    if (int(children.size()) != cachedChildCount) return true;
    for (size_t i = 0; i < children.size(); ++i) {
        // Keeps the index inside the stored lists.
        if (i >= cachedSprites.size()) return true;
        // The item holds the renderer of the mode when the child has one: its sprite is the child's.
        Item item = ItemFor(*children[i]);
        std::shared_ptr<Sprite>* sprite = nullptr;
        if (renderMode == LogoRenderMode::SpriteRenderer) {
            if (auto* si = std::get_if<SpriteItem>(&item)) sprite = &si->sr->sprite;
        } else if (auto* ui = std::get_if<UguiItem>(&item)) {
            sprite = &ui->img->sprite;
        }
        // Compares the sprite objects themselves, so replacing a sprite with another is noticed
        // and editing the same one in place is not.
        if ((sprite ? *sprite : nullptr) != cachedSprites[i]) return true;
        ILogoItem& it = AsItem(item);
        // Catches a child that was moved by something else. The target is converted by the item,
        // because the stored targets are in ring units and not in the item's own.
        if (SqrDistance(it.ReadPosition(), it.TargetFor(cachedTargets[i], pixelToWorld)) > PositionEpsilon)
            return true;
    }
    return false;
}

// An Image source takes precedence over a sprite source, and without either the result is fully
// opaque.
float MultiLogoList::GetSourceAlpha() const {
    if (Image* img = alphaSource.get()) return img->color.a;
    if (SpriteRenderer* sr = alphaSourceSprite.get()) return sr->color.a;
    return 1;
}

// Writes the alpha channel alone, so each child keeps its colour, and touches just the renderer of
// the current mode.
void MultiLogoList::ApplyAlpha(float a) {
    for (Transform* child : transform().children()) {
        if (renderMode == LogoRenderMode::SpriteRenderer) {
            if (auto* sr = child->gameObject().GetComponent<SpriteRenderer>()) sr->color.a = a;
        } else if (auto* img = child->gameObject().GetComponent<Image>()) {
            img->color.a = a;
        }
    }
}

// Adds a logo to the ring from logoPre and returns it, or null when there is no prefab. With
// autoRefresh off the new child stays where the clone put it until Refresh is called.
GameObject* MultiLogoList::AddLogo(std::shared_ptr<Sprite> sprite) {
    GameObject* pre = logoPre.get();
    if (!pre) {
        Log::Warning("[MultiLogoList] logoPre 为空，无法创建 Logo。", this);
        return nullptr;
    }
    GameObject* go = stage().Clone(*pre, &transform());
    // The sprite's name is read here, before the pointer is moved into ConfigureRenderer two lines
    // below.
    go->name = sprite && !sprite->name.empty() ? sprite->name : "Logo";
    go->transform().setLocalRotation(Quaternion::identity());
    ConfigureRenderer(*go, std::move(sprite));
    if (autoRefresh) Refresh();
    return go;
}

// Makes sure the object has the renderer of the current mode, adding one if needed, and gives it
// the sprite. An empty sortingLayerName leaves the renderer's layer as it is.
void MultiLogoList::ConfigureRenderer(GameObject& go, std::shared_ptr<Sprite> sprite) {
    if (renderMode == LogoRenderMode::SpriteRenderer) {
        auto* sr = go.GetComponent<SpriteRenderer>();
        if (!sr) sr = go.AddComponent<SpriteRenderer>();
        sr->sprite = std::move(sprite);
        sr->enabled = true;
        if (!sortingLayerName.empty()) sr->sortingLayerName = sortingLayerName;
        sr->sortingOrder = orderInLayer;
    } else {
        auto* img = go.GetComponent<Image>();
        if (!img) img = go.AddComponent<Image>();
        img->sprite = std::move(sprite);
        img->enabled = true;
        if (!dynamic_cast<RectTransform*>(&go.transform()))
            Log::Warning("[MultiLogoList] UGUI 模式下子物体应为 RectTransform。", &go);
    }
    HideOtherRenderer(go.transform(), GetItem(go.transform()));
}

// Removes the children that have a renderer of either kind; children with a bare transform stay.
// They are collected first because destroying at once would change the child list while it is
// being walked.
void MultiLogoList::ClearAllImages() {
    std::vector<GameObject*> doomed;
    for (Transform* child : transform().children()) {
        GameObject& go = child->gameObject();
        if (go.GetComponent<Image>() || go.GetComponent<SpriteRenderer>()) doomed.push_back(&go);
    }
    // At once while designed, at the end of the frame while playing.
    for (GameObject* go : doomed) stage().Destroy(go);
    Refresh();
}

// Gives each child the renderer of the current mode if it lacks one. The other renderer stays on
// the child, switched off when autoHideUnusedRenderer is set, and no sprite is copied across.
void MultiLogoList::ConvertChildrenToCurrentMode() {
    // Copied because adding components to the children must not disturb the walk.
    std::vector<Transform*> children = transform().children();
    for (Transform* child : children) {
        GameObject& go = child->gameObject();
        if (renderMode == LogoRenderMode::SpriteRenderer) {
            if (!go.GetComponent<SpriteRenderer>()) {
                auto* sr = go.AddComponent<SpriteRenderer>();
                if (!sortingLayerName.empty()) sr->sortingLayerName = sortingLayerName;
                sr->sortingOrder = orderInLayer;
            }
        } else if (!go.GetComponent<Image>()) {
            go.AddComponent<Image>();
        }
        HideOtherRenderer(*child, GetItem(*child));
    }
    Refresh();
}

// Writes a report that sets the wanted position of each child beside its actual one with the
// distance between them. It moves nothing, so the report shows the ring as it stands before any
// refresh.
void MultiLogoList::DumpLayout() {
    const std::vector<Transform*>& children = transform().children();
    const int n = int(children.size());
    std::string text = Format("[MultiLogoList] '%s' 模式=%s 子物体=%d radius=%g baseSize=%s pixelToWorld=%g "
                              "normalizeAnchors=%s\n",
                              gameObject().name.c_str(), EnumNamesOf(renderMode).Name(int32_t(renderMode))->c_str(), n, double(radius),
                              Vec(baseSize).c_str(), double(pixelToWorld), normalizeAnchors ? "True" : "False");
    if (n == 0) {
        Log::Info(text + "（无子物体）", this);
        return;
    }
    std::vector<Vector2> positions = ComputePositions(n, radius);
    for (int i = 0; i < n; ++i) {
        Transform& t = *children[size_t(i)];
        GameObject& go = t.gameObject();
        Item item = GetItem(t);
        ILogoItem& it = AsItem(item);
        Vector2 target = it.TargetFor(positions[size_t(i)], pixelToWorld);
        Vector2 actual = it.ReadPosition();
        // Names an Image first whatever the mode is. The end of the line names the item the layout
        // uses, so for a child with both renderers the two can differ.
        const char* kind = go.GetComponent<Image>()            ? "Image"
                           : go.GetComponent<SpriteRenderer>() ? "SpriteRenderer"
                                                               : "无";
        text += Format("  [%d] '%s' 渲染器=%s 目标=(%.2f,%.2f) 实际=(%.2f,%.2f) 偏差=%.3f", i, go.name.c_str(), kind,
                       Fixed(target.x, 2), Fixed(target.y, 2), Fixed(actual.x, 2), Fixed(actual.y, 2),
                       Fixed(std::sqrt(SqrDistance(target, actual)), 3));
        // Interface children are described by anchors, pivot and size, other children by their
        // local scale.
        if (auto* rt = dynamic_cast<RectTransform*>(&t))
            text += " anchorMin=" + Vec(rt->anchorMin()) + " anchorMax=" + Vec(rt->anchorMax()) +
                    " pivot=" + Vec(rt->pivot()) + " sizeDelta=" + Vec(rt->sizeDelta());
        else
            text += " localScale=" + Vec(t.localScale());
        text += std::string(" | 布局走 ") + it.Name() + "\n";
    }
    // The same factor and base size that DoRefresh uses, so the printed target size is the one a
    // refresh would hand to the items.
    float scale = SizeScale(n);
    text += Format("  目标尺寸=(%.1f,%.1f) sizeScale=%.3f", Fixed(baseSize.x * scale, 1), Fixed(baseSize.y * scale, 1),
                   Fixed(scale, 3));
    Log::Info(text, this);
}

}  // namespace ts
