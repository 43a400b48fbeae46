/*
 * Turns what sources submit into items on the frame's draw list, taking world points through one
 * projection worked out when the context is made. A world item is opened with BeginWorld, filled
 * through WorldVertex or Kept, and closed with EndWorld, which judges it by the depth range the
 * filling left behind. ProjectedGeometry gathers the same data outside the list, so that a source
 * can hand it over again while its projection still matches. Overlay items skip projection and
 * depth.
 */
#include <algorithm>
#include <cmath>

#include "render/Camera.h"
#include "render/DrawSource.h"

namespace ts {

DrawContext::DrawContext(DrawList& list, const Camera* camera) : list_(list), camera_(camera) {
    if (camera_) view_ = camera_->view();
    projection_ = view_.projection();
}

DrawItem& DrawContext::BeginWorld(DrawKind kind, const Component& source, std::string_view layerName, int order,
                                  std::shared_ptr<const Sprite> sprite) {
    DrawItem& item = list_.Begin(kind, source);
    item.sprite = std::move(sprite);
    item.layer = camera_ ? camera_->SortingLayerIndex(layerName) : 0;
    item.order = order;
    return item;
}

uint32_t DrawContext::WorldVertex(Vector3 world, Color color, Vector2 uv) {
    const Vector3 s = projection_.Apply(world);
    // The first vertex replaces the range left by the item before, so BeginWorld has nothing to
    // reset.
    bool first = list_.items.back().vertexCount == 0;
    nearestDepth_ = first ? s.z : std::min(nearestDepth_, s.z);
    farthestDepth_ = first ? s.z : std::max(farthestDepth_, s.z);
    return list_.Vertex({s.x, s.y}, color, uv);
}

void DrawContext::Kept(const ProjectedGeometry& kept) {
    if (kept.empty()) return;
    nearestDepth_ = kept.nearest_;
    farthestDepth_ = kept.farthest_;
    list_.Keep(kept.geometry_, Rect::Between(kept.lo_, kept.hi_));
}

void ProjectedGeometry::Start(const CameraView::Projection& p, size_t vertices, size_t indices) {
    projection_ = p;
    // A use count above 1 means a draw list or other holder still has this geometry, so it must
    // not be overwritten. The spare takes its place, and a new one is allocated only when the
    // spare is missing or held too.
    if (!geometry_ || geometry_.use_count() > 1) {
        std::swap(geometry_, spare_);
        if (!geometry_ || geometry_.use_count() > 1) geometry_ = std::make_shared<KeptGeometry>();
    }
    geometry_->vertices.clear();
    geometry_->indices.clear();
    geometry_->vertices.reserve(vertices);
    geometry_->indices.reserve(indices);
    geometry_->finite = true;
}

void ProjectedGeometry::Add(Vector3 world, Color color, Vector2 uv) {
    const Vector3 s = projection_.Apply(world);
    std::vector<DrawVertex>& vertices = geometry_->vertices;
    if (vertices.empty()) {
        lo_ = hi_ = {s.x, s.y};
        nearest_ = farthest_ = s.z;
    } else {
        lo_ = {std::min(lo_.x, s.x), std::min(lo_.y, s.y)};
        hi_ = {std::max(hi_.x, s.x), std::max(hi_.y, s.y)};
        nearest_ = std::min(nearest_, s.z);
        farthest_ = std::max(farthest_, s.z);
    }
    geometry_->finite = geometry_->finite && std::isfinite(s.x) && std::isfinite(s.y);
    vertices.push_back({{s.x, s.y}, color, uv});
}

void DrawContext::EndWorld() {
    const DrawItem& item = list_.items.back();
    // An empty item has no depths of its own, hence the count test. With planes at 0.3 and 1000,
    // depths -2 to 0.1 are dropped, while -2 to 0.5 stay whole.
    bool outside = !camera_ || item.vertexCount == 0 || farthestDepth_ < camera_->nearClipPlane ||
                   nearestDepth_ > camera_->farClipPlane;
    if (outside) list_.CancelLast();
}

DrawItem& DrawContext::BeginOverlay(DrawKind kind, const Component& source, int canvasOrder) {
    DrawItem& item = list_.Begin(kind, source);
    item.overlay = true;
    item.layer = canvasOrder;
    return item;
}

void DrawContext::AddVideoFrame(const Component& source, double seconds, int canvasOrder) {
    DrawItem& item = BeginOverlay(DrawKind::videoFrame, source, canvasOrder);
    item.order = 1;
    item.videoTime = seconds;
    item.rect = {0, 0, list_.screen.x, list_.screen.y};
}

}  // namespace ts
