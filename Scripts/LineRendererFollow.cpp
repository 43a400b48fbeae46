/*
 * Each frame copies the world positions of two referenced transforms into points 0 and 1 of a line
 * renderer on the same object. Initialize has to run before UpdateLine, because it caches the
 * renderer and sizes the line to two points.
 */
#include "LineRendererFollow.h"

#include "core/Stage.h"
#include "reflect/TypeBuilder.h"
#include "render/LineRenderer.h"

namespace ts {

const TypeInfo& LineRendererFollow::StaticType() {
    static const TypeInfo t = TypeBuilder<LineRendererFollow>("LineRendererFollow")
                                  .RunsAtDesignTime()
                                  .Field("startPoint", &LineRendererFollow::startPoint)
                                  .Field("endPoint", &LineRendererFollow::endPoint)
                                  .Build();
    return t;
}
const TypeInfo& LineRendererFollow::type() const { return StaticType(); }
TS_REGISTER_TYPE(LineRendererFollow)

void LineRendererFollow::Initialize() {
    if (!lineRenderer) lineRenderer = GetComponent<LineRenderer>();
    if (LineRenderer* lr = lineRenderer.get()) lr->SetPositionCount(2);
}

void LineRendererFollow::UpdateLine() {
    Transform* a = startPoint.get();
    Transform* b = endPoint.get();
    LineRenderer* lr = lineRenderer.get();
    // With either end or the renderer unset, the line keeps its last points.
    if (!a || !b || !lr) return;
    Vector3 p0 = a->position(), p1 = b->position();
    // A local-space renderer takes points relative to this object: with the object at x = 5,
    // unrotated and unscaled, a target at x = 7 becomes 2.
    if (!lr->useWorldSpace) {
        p0 = transform().InverseTransformPoint(p0);
        p1 = transform().InverseTransformPoint(p1);
    }
    lr->SetPosition(0, p0);
    lr->SetPosition(1, p1);
}

void LineRendererFollow::OnSettingsEdited() {
    if (stage().playing()) return;
    Initialize();
    UpdateLine();
}

}  // namespace ts
