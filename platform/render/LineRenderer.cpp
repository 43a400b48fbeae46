/*
 * Draws a polyline by keeping three results between frames and remaking only what has gone stale:
 * the expanded strip, its colours and its projection to the screen. Submit compares the current
 * fields with copies saved at the last expansion, so the public fields can be written directly
 * without flagging a change. A new strip or new colours make the projection stale as well, while a
 * view that only moves or zooms leaves the strip alone. The projected geometry is shared with the
 * draw list, not copied into it.
 */
#include "render/LineRenderer.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "reflect/TypeBuilder.h"
#include "render/CameraView.h"

namespace ts {

const TypeInfo& LineRenderer::StaticType() {
    static const TypeInfo t = TypeBuilder<LineRenderer>("LineRenderer", &Renderer::StaticType())
                                  .Field("positions", &LineRenderer::positions)
                                  .Field("useWorldSpace", &LineRenderer::useWorldSpace)
                                  .Field("loop", &LineRenderer::loop)
                                  .Field("onlyWhollyInView", &LineRenderer::onlyWhollyInView)
                                  .Field("startWidth", &LineRenderer::startWidth)
                                  .Field("endWidth", &LineRenderer::endWidth)
                                  .Field("widthMultiplier", &LineRenderer::widthMultiplier)
                                  .Field("colorGradient", &LineRenderer::colorGradient)
                                  .Field("numCapVertices", &LineRenderer::numCapVertices)
                                  .Field("numCornerVertices", &LineRenderer::numCornerVertices)
                                  .Field("alignment", &LineRenderer::alignment)
                                  .Build();
    return t;
}
const TypeInfo& LineRenderer::type() const { return StaticType(); }
TS_REGISTER_TYPE(LineRenderer)

void LineRenderer::SetPositionCount(int count) { positions.resize(size_t(std::max(count, 0))); }

void LineRenderer::SetPosition(int index, Vector3 p) {
    if (index >= 0 && index < positionCount()) positions[size_t(index)] = p;
}

Vector3 LineRenderer::GetPosition(int index) const {
    return index >= 0 && index < positionCount() ? positions[size_t(index)] : Vector3{};
}

namespace {

// The gradient is left out on purpose, since a change of colour needs no new strip. The facing
// counts, so with View alignment a turning camera expands the line again.
bool SameShape(const LineStyle& a, const LineStyle& b) {
    return a.startWidth == b.startWidth && a.endWidth == b.endWidth && a.capVertices == b.capVertices &&
           a.cornerVertices == b.cornerVertices && a.loop == b.loop && a.facing == b.facing;
}

// Room at a power of two: a line whose path is made anew now and then, a little longer or
// shorter each time, soon stops needing more (at once when its points have room for the longest).
template <class T>
void MakeRoom(std::vector<T>& v, size_t most) {
    // Asked for 5, an empty vector gets room for 8, and a later 7 fits without allocating.
    if (v.capacity() < most) v.reserve(std::bit_ceil(most));
}

// A copy with the source's room, so that keys set again in place (a travelling window) are
// copied without allocating, however many the window needs at first.
void CopyGradient(Gradient& to, const Gradient& from) {
    MakeRoom(to.colorKeys, from.colorKeys.capacity());
    MakeRoom(to.alphaKeys, from.alphaKeys.capacity());
    to = from;
}

}  // namespace

// What places the points: equal poses, equal points (with no transform of every point a frame).
bool LineRenderer::SamePoses(const Transform* t) const {
    // A null `t` matches only an empty poses_, so switching useWorldSpace on or off is noticed
    // even when the positions stay equal. The final count catches a chain of parents that has
    // become shorter.
    size_t i = 0;
    for (; t; t = t->parent(), ++i)
        if (i == poses_.size() || !(poses_[i] == Pose{t->localPosition(), t->localRotation(), t->localScale()}))
            return false;
    return i == poses_.size();
}

bool LineRenderer::WhollyIn(const CameraView& view) const {
    // The inverse rotation gives each point's offset along the view's own axes. Only the points
    // are tested, not the strip's width or their depth: with a half height of 5, one point 5.1
    // above the centre hides the whole line.
    const Quaternion back = Quaternion::Inverse(view.rotation);
    for (const Vector3& p : world_) {
        const Vector3 at = back * (p - view.position);
        if (std::abs(at.x) > view.halfWidth || std::abs(at.y) > view.halfHeight) return false;
    }
    return true;
}

void LineRenderer::Submit(DrawContext& ctx) {
    if (!ctx.camera() || positions.size() < 2) return;
    const Transform* local = useWorldSpace ? nullptr : &transform();
    LineStyle style;
    style.startWidth = startWidth * widthMultiplier;
    style.endWidth = endWidth * widthMultiplier;
    style.gradient = &colorGradient;
    style.capVertices = numCapVertices;
    style.cornerVertices = numCornerVertices;
    style.loop = loop;
    // TransformZ takes the object's forward axis even when the positions are in world space.
    style.facing = alignment == LineAlignment::View ? ctx.view().forward() : transform().forward();
    if (!built_ || !SameShape(style, style_) || !(local_ == positions) || !SamePoses(local)) {
        const size_t n = positions.capacity(), corner = size_t(std::max(numCornerVertices, 0)),
                     cap = size_t(std::max(numCapVertices, 0));
        MakeRoom(local_, n);
        MakeRoom(world_, n);
        local_ = positions;
        size_t depth = 0;
        for (const Transform* t = local; t; t = t->parent()) ++depth;
        poses_.reserve(depth);
        poses_.clear();
        for (const Transform* t = local; t; t = t->parent())
            poses_.push_back({t->localPosition(), t->localRotation(), t->localScale()});
        // Upper bounds for ExpandLine: a quad for each point (a loop has as many segments as
        // points), and for each fan a centre, a first rim vertex and one more per step. Room for
        // 10 points with 2 corner vertices and no caps gives 40 + 10 * 5 = 90 vertices and 60 + 90
        // = 150 indices.
        MakeRoom(strip_, 4 * n + (corner ? n * (corner + 3) : 0) + (cap ? 2 * (cap + 3) : 0));
        MakeRoom(stripIndices_, 6 * n + (corner ? 3 * n * (corner + 1) : 0) + (cap ? 6 * (cap + 1) : 0));
        world_.clear();
        if (local) {
            // One walk up the parents for the line, not one for each point.
            const Vector3 o = local->TransformPoint({}), x = local->TransformVector({1, 0, 0}),
                          y = local->TransformVector({0, 1, 0}), z = local->TransformVector({0, 0, 1});
            // The images of the origin and the three unit axes are enough to place any point: (2,
            // 0, 1) lands at o + x * 2 + z.
            for (const Vector3& p : positions) world_.push_back(o + x * p.x + y * p.y + z * p.z);
        } else {
            world_ = positions;
        }
        // ExpandLine appends, so the old strip has to go first. It may add nothing, as when the
        // points all coincide.
        strip_.clear();
        stripIndices_.clear();
        ExpandLine(world_, style, strip_, stripIndices_);
        style_ = style;
        CopyGradient(coloured_, colorGradient);
        built_ = true;
        shownValid_ = false;
        ++work_.expanded;
    } else if (!(coloured_ == colorGradient)) {
        // Each strip vertex carries its fraction along the line, so new colours need neither the
        // points nor the poses.
        RecolorLine(&colorGradient, strip_);
        CopyGradient(coloured_, colorGradient);
        shownValid_ = false;
        ++work_.recoloured;
    }
    // This has to follow the expansion, because WhollyIn reads world_. Leaving here keeps
    // shownValid_ as it is, so a strip changed while hidden is still projected when it next shows.
    if (stripIndices_.empty() || (onlyWhollyInView && !WhollyIn(ctx.view()))) return;
    if (!shownValid_ || !(shown_.projection() == ctx.projection())) {
        // Passing capacities rather than sizes lets the projected copy grow as seldom as the strip
        // does.
        shown_.Start(ctx.projection(), strip_.capacity(), stripIndices_.capacity());
        for (const StripVertex& v : strip_) shown_.Add(v.position, v.color);
        shown_.indices() = stripIndices_;
        shownValid_ = true;
        ++work_.projected;
    }
    ctx.BeginWorld(DrawKind::line, *this, sortingLayerName, sortingOrder, nullptr);
    // The list now shares the geometry. If it is still held when the line next needs projecting,
    // Start finds the use count above 1 and writes elsewhere.
    ctx.Kept(shown_);
    ctx.EndWorld();
}

}  // namespace ts
