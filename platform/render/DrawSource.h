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

// World vertices taken through a frame's projection, for a source to keep between frames while
// neither they nor the view change (DrawContext::KeptVertices).
struct ProjectedVertices {
    CameraView::Projection projection;
    std::vector<DrawVertex> vertices;  // pixels
    Vector2 lo, hi;                    // their bounds
    float nearest = 0, farthest = 0;   // depths

    void Start(const CameraView::Projection& p);  // empty, for `p`
    void Add(Vector3 world, Color color, Vector2 uv = {});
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
    // Vertices projected earlier; the caller makes them again when `kept.projection` is not
    // projection().
    void KeptVertices(const ProjectedVertices& kept);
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
