#include "render/LineRenderer.h"

#include <algorithm>

#include "reflect/TypeBuilder.h"

namespace ts {

const TypeInfo& LineRenderer::StaticType() {
    static const TypeInfo t = TypeBuilder<LineRenderer>("LineRenderer", &Renderer::StaticType())
                                  .Field("positions", &LineRenderer::positions)
                                  .Field("useWorldSpace", &LineRenderer::useWorldSpace)
                                  .Field("loop", &LineRenderer::loop)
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

void LineRenderer::Submit(DrawContext& ctx) {
    if (!ctx.camera() || positions.size() < 2) return;
    world_.clear();
    for (const Vector3& p : positions) world_.push_back(useWorldSpace ? p : transform().TransformPoint(p));
    LineStyle style;
    style.startWidth = startWidth * widthMultiplier;
    style.endWidth = endWidth * widthMultiplier;
    style.gradient = &colorGradient;
    style.capVertices = numCapVertices;
    style.cornerVertices = numCornerVertices;
    style.loop = loop;
    style.facing = alignment == LineAlignment::View ? ctx.view().forward() : transform().forward();
    strip_.clear();
    stripIndices_.clear();
    ExpandLine(world_, style, strip_, stripIndices_);
    if (stripIndices_.empty()) return;
    ctx.BeginWorld(DrawKind::line, *this, sortingLayerName, sortingOrder, nullptr);
    for (const StripVertex& v : strip_) ctx.WorldVertex(v.position, v.color);
    for (size_t i = 0; i + 2 < stripIndices_.size(); i += 3)
        ctx.list().Triangle(stripIndices_[i], stripIndices_[i + 1], stripIndices_[i + 2]);
    ctx.EndWorld();
}

}  // namespace ts
