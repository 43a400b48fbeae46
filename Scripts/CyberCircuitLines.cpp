/*
 * Builds each circuit line by a random walk and leaves the rendering and the flow to the
 * LineEffect base. MakeLine and RegenerateLinePath both go through DrawPath, which draws a length
 * and a node frequency and passes them to GeneratePath. The walk tries up to four headings per
 * node and takes the first that passes the area, zero-step and clearance tests. The finished
 * points stay in the shared scratch vector path_, so callers must copy them into a renderer before
 * the next walk.
 */
#include "CyberCircuitLines.h"

#include <algorithm>
#include <cmath>

#include "LinePath.h"
#include "reflect/TypeBuilder.h"
#include "runtime/Random.h"

namespace ts {

const TypeInfo& CyberCircuitLines::StaticType() {
    using C = CyberCircuitLines;
    static const TypeInfo t = TypeBuilder<C>("CyberCircuitLines", &LineEffect::StaticType())
                                  .Field("areaWidth", &C::areaWidth, AtLeast(0.1))
                                  .Field("areaHeight", &C::areaHeight, AtLeast(0.1))
                                  .Field("keepInsideArea", &C::keepInsideArea)
                                  .Field("minZigzagFrequency", &C::minZigzagFrequency, AtLeast(0.1))
                                  .Field("maxZigzagFrequency", &C::maxZigzagFrequency, AtLeast(0.1))
                                  .Field("straightChance", &C::straightChance, Between(0, 0.9))
                                  .Field("cornerVertices", &C::cornerVertices, Between(0, 8))
                                  .Field("snapToGrid", &C::snapToGrid)
                                  .Field("gridSize", &C::gridSize, AtLeast(0.05))
                                  .Field("visibleLength", &C::visibleLength, Between(0.02, 1))
                                  .Field("flowDirection", &C::flowDirection)
                                  .Build();
    return t;
}
const TypeInfo& CyberCircuitLines::type() const { return StaticType(); }
TS_REGISTER_TYPE(CyberCircuitLines)

const std::array<Vector3, 4> CyberCircuitLines::Dirs = {{{1, 0, 0}, {0, 1, 0}, {-1, 0, 0}, {0, -1, 0}}};

CyberCircuitLines::CyberCircuitLines()
    : LineEffect(Defaults{.lineCount = 20,
                          .minWidth = 0.02f,
                          .maxWidth = 0.06f,
                          .minPathLength = 2,
                          .maxPathLength = 8,
                          .flowSpeed = 0.8f,
                          .intensity = 2,
                          .colors = {{{0.2f, 0.7f, 1, 1}, 0}, {{0.4f, 1, 0.9f, 1}, 0.5f}, {Color::white(), 1}}}) {}

void CyberCircuitLines::StyleRenderer(LineRenderer& lr) const {
    lr.numCapVertices = 0;
    lr.numCornerVertices = cornerVertices;
    lr.alignment = LineAlignment::TransformZ;
}

const char* CyberCircuitLines::Unbuildable() const {
    // Negated tests, so that a NaN is refused too.
    if (!(areaWidth > 0 && areaHeight > 0)) return "the rectangle (areaWidth by areaHeight) is empty";
    // Snap and the step rounding divide by gridSize, so a zero here would fill the paths with NaN.
    if (snapToGrid && !(gridSize > 0)) return "gridSize is not above 0, so there is no grid";
    return nullptr;
}

void CyberCircuitLines::MakeLine(int, LineRenderer& lr, Line& l) {
    lr.positions.reserve(size_t(kMaxPathSegments));  // so that new paths at pass ends stay off the heap
    lr.SetPositions(DrawPath());
    l.color = DrawColor();
}

void CyberCircuitLines::RegenerateLinePath(LineEffect::Line& l) {
    // The walk runs before the renderer is looked up, so the random sequence advances by a path
    // even when the renderer is gone.
    std::span<const Vector3> path = DrawPath();
    if (LineRenderer* lr = l.lr.get()) lr->SetPositions(path);
}

std::span<const Vector3> CyberCircuitLines::DrawPath() {
    // Separate statements fix the order of the two draws; as arguments of one call their order
    // would be unspecified.
    float totalLength = Random::Range(minPathLength, maxPathLength);
    float frequency = Random::Range(minZigzagFrequency, maxZigzagFrequency);
    return GeneratePath(totalLength, frequency);
}

Vector3 CyberCircuitLines::Snap(Vector3 p) const {
    const float g = gridSize;
    // With gridSize 0.5, x = 0.6 gives 1.2, rounds to 1 and lands on 0.5. In the default rounding
    // mode exact halves go to the even multiple, so 1.25 lands on 1.
    return {g * std::nearbyint(p.x / g), g * std::nearbyint(p.y / g), 0};
}

bool CyberCircuitLines::Inside(Vector3 p, float halfW, float halfH) {
    return -halfW <= p.x && p.x <= halfW && -halfH <= p.y && p.y <= halfH;
}

bool CyberCircuitLines::TooClose(Vector3 c, std::span<const Vector3> pts, float clearance) {
    // Squared lengths are compared, which saves the square root. The bound `i + 1 < pts.size()`
    // skips the last point, where the step starts, and also copes with an empty span.
    const float limit = clearance * clearance;
    for (size_t i = 0; i + 1 < pts.size(); ++i)
        if ((c - pts[i]).SqrMagnitude() < limit) return true;
    return false;
}

std::span<const Vector3> CyberCircuitLines::GeneratePath(float totalLength, float frequency) {
    const float halfW = areaWidth / 2, halfH = areaHeight / 2;
    // The floor of 0.1 limits the mean step to 10 units. A frequency of 2 gives 0.5, so steps run
    // from 0.25 to 0.75.
    const float spacing = 1 / std::max(frequency, 0.1f);
    const float g = gridSize;
    path_.clear();
    Vector3 p{Random::Range(-halfW, halfW), 0, 0};
    p.y = Random::Range(-halfH, halfH);
    if (snapToGrid) p = Snap(p);
    path_.push_back(p);
    int d = Random::Range(0, 4);
    if (totalLength <= 0) return path_;
    float travelled = 0;
    while (path_.size() < size_t(kMaxPathSegments)) {
        float len = spacing * Random::Range(0.5f, 1.5f);
        // The last step is cut to what remains, so off the grid the walk ends at totalLength.
        if (len > totalLength - travelled) len = totalLength - travelled;
        // Rounding comes after the cut and never yields less than one cell, so the last step can
        // overrun the total: 0.1 left on a 0.5 grid still walks 0.5.
        if (snapToGrid) len = std::max(g, g * std::nearbyint(len / g));
        // The preferred heading first, straight on next unless it came first, the way back last.
        int t = d;
        // With straightChance 0.15 about 85 percent of nodes prefer a turn, split evenly between
        // left and right. Adding 3 instead of subtracting 1 keeps the index from going negative.
        if (Random::value() >= straightChance) t = Random::value() < 0.5f ? (d + 1) % 4 : (d + 3) % 4;
        int candidates[4];
        if (t == d)
            candidates[0] = d, candidates[1] = d + 1, candidates[2] = d + 3, candidates[3] = d + 2;
        else if (t == (d + 1) % 4)
            candidates[0] = d + 1, candidates[1] = d, candidates[2] = d + 3, candidates[3] = d + 2;
        else
            candidates[0] = d + 3, candidates[1] = d, candidates[2] = d + 1, candidates[3] = d + 2;
        // On the grid half a cell is enough to refuse a node already used while still allowing its
        // neighbours. Off the grid the distance scales with the step.
        const float clearance = snapToGrid ? g / 2 : len / 2;
        int taken = -1;
        Vector3 next;
        for (int k : candidates) {
            // The candidates are stored unreduced, up to d + 3 = 6, and are wrapped here before
            // they index Dirs.
            k %= 4;
            Vector3 c = p + Dirs[size_t(k)] * len;
            if (keepInsideArea && !Inside(c, halfW, halfH)) continue;
            // The limit is a squared length, so steps shorter than 0.00001 units are refused. A
            // tiny remainder fails for every heading and ends the path.
            if ((c - path_.back()).SqrMagnitude() < 1e-10f) continue;  // a step of nothing
            if (TooClose(c, path_, clearance)) continue;
            taken = k;
            next = c;
            break;
        }
        if (taken < 0) break;  // boxed in: the path ends here
        d = taken;
        path_.push_back(next);
        p = next;
        travelled += len;
        if (travelled >= totalLength) break;
    }
    return path_;
}

}  // namespace ts
