#pragma once
#include <span>
#include <vector>

#include "math/Gradient.h"
#include "math/Quaternion.h"
#include "math/Vector.h"
#include "reflect/Enum.h"
#include "render/LineStrip.h"
#include "render/Renderer.h"

namespace ts {

// View: the strip turns to face the camera. TransformZ: it lies flat in the object's local XY
// plane, across the object's Z axis.
TS_ENUM(LineAlignment, View, TransformZ)

// Draws a polyline as a strip of a width, coloured along its length by a gradient.
class LineRenderer : public Renderer {
public:
    const TypeInfo& type() const override;
    static const TypeInfo& StaticType();

    std::vector<Vector3> positions;  // world, or the object's local space when useWorldSpace is off
    bool useWorldSpace = true;
    bool loop = false;
    // Drawn only while every point is within the camera's view: a line tied to something that
    // left the screen is not drawn running off it.
    bool onlyWhollyInView = false;
    float startWidth = 1, endWidth = 1;  // world units, times widthMultiplier
    float widthMultiplier = 1;
    Gradient colorGradient;  // along the line's length, 0 at the first point; no keys: white
    int numCapVertices = 0;
    int numCornerVertices = 0;
    LineAlignment alignment = LineAlignment::View;

    int positionCount() const { return int(positions.size()); }
    void SetPositionCount(int count);        // new points are at the origin
    void SetPosition(int index, Vector3 p);  // an index out of range is ignored
    Vector3 GetPosition(int index) const;    // the origin out of range
    void SetPositions(std::span<const Vector3> points) { positions.assign(points.begin(), points.end()); }

    void Submit(DrawContext& ctx) override;

    // What drawing it has cost so far: strips expanded, coloured again, and taken through a
    // new view (each of the first two is taken through the view again too).
    struct Work {
        uint32_t expanded = 0, recoloured = 0, projected = 0;
        bool operator==(const Work&) const = default;
    };
    const Work& work() const { return work_; }

private:
    bool SamePoses(const Transform* t) const;
    bool WhollyIn(const CameraView& view) const;  // the expanded points, in view
    // The strip as last expanded, and what it was made from: expanded again only when its
    // points, the poses they were placed by or its shape change, coloured again only when the
    // gradient does.
    struct Pose {
        Vector3 position;
        Quaternion rotation;
        Vector3 scale;
        bool operator==(const Pose&) const = default;
    };
    std::vector<Vector3> local_, world_;
    std::vector<Pose> poses_;  // of the object and each parent up, with local points
    LineStyle style_;
    Gradient coloured_;
    bool built_ = false;
    std::vector<StripVertex> strip_;
    std::vector<uint32_t> stripIndices_;
    ProjectedGeometry shown_;  // the strip on the screen, while it and the view stay
    bool shownValid_ = false;
    Work work_;
};

}  // namespace ts
