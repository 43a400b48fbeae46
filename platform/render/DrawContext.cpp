#include <algorithm>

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
    bool first = list_.items.back().vertexCount == 0;
    nearestDepth_ = first ? s.z : std::min(nearestDepth_, s.z);
    farthestDepth_ = first ? s.z : std::max(farthestDepth_, s.z);
    return list_.Vertex({s.x, s.y}, color, uv);
}

void DrawContext::KeptVertices(const ProjectedVertices& kept) {
    if (kept.vertices.empty()) return;
    const bool first = list_.items.back().vertexCount == 0;
    nearestDepth_ = first ? kept.nearest : std::min(nearestDepth_, kept.nearest);
    farthestDepth_ = first ? kept.farthest : std::max(farthestDepth_, kept.farthest);
    list_.Vertices(kept.vertices, Rect::Between(kept.lo, kept.hi));
}

void ProjectedVertices::Start(const CameraView::Projection& p) {
    projection = p;
    vertices.clear();
}

void ProjectedVertices::Add(Vector3 world, Color color, Vector2 uv) {
    const Vector3 s = projection.Apply(world);
    if (vertices.empty()) {
        lo = hi = {s.x, s.y};
        nearest = farthest = s.z;
    } else {
        lo = {std::min(lo.x, s.x), std::min(lo.y, s.y)};
        hi = {std::max(hi.x, s.x), std::max(hi.y, s.y)};
        nearest = std::min(nearest, s.z);
        farthest = std::max(farthest, s.z);
    }
    vertices.push_back({{s.x, s.y}, color, uv});
}

void DrawContext::EndWorld() {
    const DrawItem& item = list_.items.back();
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
