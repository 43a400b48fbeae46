#pragma once
#include <memory>
#include <string_view>

#include "render/CameraView.h"
#include "render/DrawList.h"

namespace ts {

class Camera;
class DrawContext;

// A component that puts items on the frame's draw list. Once per frame, in hierarchy order, the
// renderer calls Submit on every component that implements this and is active and switched on:
// sprite and line renderers, canvases, and a playing video.
class DrawSource {
public:
    virtual ~DrawSource() = default;
    virtual void Submit(DrawContext& ctx) = 0;
};

// World geometry taken through a frame's projection, for a source to keep between frames while
// neither it nor the view changes, and to hand to each frame as it is (DrawContext::Kept).
class ProjectedGeometry {
public:
    // Empty, for `p`, in a geometry no frame's list holds (a backend may hold the last one's),
    // with room for as many vertices and indices.
    void Start(const CameraView::Projection& p, size_t vertices, size_t indices);
    void Add(Vector3 world, Color color, Vector2 uv = {});
    std::vector<uint32_t>& indices() { return geometry_->indices; }  // triangles, after Start

    const CameraView::Projection& projection() const { return projection_; }
    bool empty() const { return !geometry_ || geometry_->vertices.empty(); }

private:
    friend class DrawContext;
    CameraView::Projection projection_;
    std::shared_ptr<KeptGeometry> geometry_, spare_;
    Vector2 lo_, hi_;
    float nearest_ = 0, farthest_ = 0;  // depths
};

// What a DrawSource draws with: the list being built and the camera world items go through.
class DrawContext {
public:
    DrawContext(DrawList& list, const Camera* camera);

    DrawList& list() { return list_; }
    // Null when the stage has no camera: world items are then left out.
    const Camera* camera() const { return camera_; }
    const CameraView& view() const { return view_; }
    Vector2 screen() const { return list_.screen; }

    // A world-space item on the camera's sorting layer `layerName` at `order`; add its
    // vertices with WorldVertex and its triangles on list(), then EndWorld.
    DrawItem& BeginWorld(DrawKind kind, const Component& source, std::string_view layerName, int order,
                         std::shared_ptr<const Sprite> sprite);
    uint32_t WorldVertex(Vector3 world, Color color, Vector2 uv = {});
    // The whole of the item's geometry, projected earlier; the caller projects it again when
    // its projection() is not this one's.
    void Kept(const ProjectedGeometry& kept);
    const CameraView::Projection& projection() const { return projection_; }
    // Drops the item when the whole of it lies outside the camera's clip planes.
    void EndWorld();

    // A screen-space item above every world item, sorted by `canvasOrder` (see DrawItem).
    DrawItem& BeginOverlay(DrawKind kind, const Component& source, int canvasOrder);

    // The hook for video: a frame of the video `source` plays, `seconds` into its clip, covering
    // the screen; it draws over canvases whose sorting order is `canvasOrder` or lower.
    void AddVideoFrame(const Component& source, double seconds, int canvasOrder);

private:
    DrawList& list_;
    const Camera* camera_;
    CameraView view_;
    CameraView::Projection projection_;
    float nearestDepth_ = 0, farthestDepth_ = 0;
};

}  // namespace ts
