/*
 * Builds random circuit-like paths and hands them to line renderers. MakeLine fixes a line's arm
 * direction, colour and window width once, while RegenerateLinePath later draws a new path along
 * the stored direction. Both go through DrawPath to GeneratePath, which lays ring arcs first and
 * then straight pieces with snapped headings. The path is built in the shared scratch vector
 * path_, so a returned span must be used before the next path is generated.
 */
#include "CircuitFlowLines.h"

#include <algorithm>
#include <cmath>

#include "LinePath.h"
#include "reflect/TypeBuilder.h"
#include "runtime/Random.h"

namespace ts {

const TypeInfo& CircuitFlowLines::StaticType() {
    using C = CircuitFlowLines;
    // These ranges do not bind code that writes the public fields directly, which is why
    // SnapAngle, PickTurnAngle and HasRings guard their inputs again.
    static const TypeInfo t = TypeBuilder<C>("CircuitFlowLines", &LineEffect::StaticType())
                                  .Field("turnSnapAngle", &C::turnSnapAngle, Between(15, 90))
                                  .Field("minSegmentLength", &C::minSegmentLength, AtLeast(0.05))
                                  .Field("maxSegmentLength", &C::maxSegmentLength, AtLeast(0.05))
                                  .Field("maxTurnAngle", &C::maxTurnAngle, Between(0, 90))
                                  .Field("maxDeviationAngle", &C::maxDeviationAngle, Between(0, 90))
                                  .Field("armCount", &C::armCount, Between(0, kMaxLines))
                                  .Field("armAngleOffset", &C::armAngleOffset)
                                  .Field("armSpreadAngle", &C::armSpreadAngle, Between(0, 360))
                                  .Field("armWidth", &C::armWidth, AtLeast(0))
                                  .Field("armWidthEnd", &C::armWidthEnd, AtLeast(0))
                                  .Field("clampToArmWidth", &C::clampToArmWidth)
                                  .Field("centerRing", &C::centerRing)
                                  .Field("ringRadius", &C::ringRadius, AtLeast(0))
                                  .Field("ringLayers", &C::ringLayers, Between(1, 256))
                                  .Field("ringGap", &C::ringGap, AtLeast(0.01))
                                  .Field("minArcAngle", &C::minArcAngle, Between(0, 180))
                                  .Field("maxArcAngle", &C::maxArcAngle, Between(0, 180))
                                  .Field("ringSegments", &C::ringSegments, Between(16, 4096))
                                  .Field("emitRadius", &C::emitRadius, AtLeast(0))
                                  .Field("minVisibleLength", &C::minVisibleLength, Between(0.02, 1))
                                  .Field("maxVisibleLength", &C::maxVisibleLength, Between(0.02, 1))
                                  .Build();
    return t;
}
const TypeInfo& CircuitFlowLines::type() const { return StaticType(); }
TS_REGISTER_TYPE(CircuitFlowLines)

CircuitFlowLines::CircuitFlowLines()
    : LineEffect(Defaults{.lineCount = 48,
                          .minWidth = 0.02f,
                          .maxWidth = 0.06f,
                          .minPathLength = 2,
                          .maxPathLength = 5,
                          .flowSpeed = 0.8f,
                          .intensity = 2.5f,
                          .colors = {{{0.75f, 0.85f, 1, 1}, 0}, {Color::white(), 1}}}) {}

void CircuitFlowLines::StyleRenderer(LineRenderer& lr) const { lr.numCapVertices = 2; }

void CircuitFlowLines::MakeLine(int index, LineRenderer& lr, LineEffect::Line& base) {
    float arm = ComputeArmAngle(index);
    lr.positions.reserve(MostPoints());  // so that new paths at pass ends stay off the heap
    lr.SetPositions(DrawPath(arm));
    // The downcast holds because NewLine creates this class's own Line.
    auto& l = static_cast<Line&>(base);
    l.armAngle = arm;
    l.color = DrawColor();
    l.visibleLength = Random::Range(minVisibleLength, maxVisibleLength);
}

// The arm angle, colour and visible length stay as MakeLine set them; just the points change. The
// path is drawn even when the renderer is gone, so the random sequence advances the same way.
void CircuitFlowLines::RegenerateLinePath(LineEffect::Line& base) {
    auto& l = static_cast<Line&>(base);
    std::span<const Vector3> path = DrawPath(l.armAngle);
    if (LineRenderer* lr = l.lr.get()) lr->SetPositions(path);
}

std::span<const Vector3> CircuitFlowLines::DrawPath(float armAngle) {
    float totalLength = Random::Range(minPathLength, maxPathLength);
    return GeneratePath(totalLength, armAngle);
}

// Deals lines to the arms in turn: with 4 arms and an offset of 45, indices 0 to 3 give 45, 135,
// 225 and 315, and index 4 gives 45 again. Below two arms the result is random on each call, so
// MakeLine has to store it for later paths.
float CircuitFlowLines::ComputeArmAngle(int index) const {
    if (armCount >= 2) return armAngleOffset + (360.f / float(armCount)) * float(index % armCount);
    return armAngleOffset + Random::Range(0.f, 360.f);
}

Vector3 CircuitFlowLines::AngleOnCircle(float angleDeg, float radius) { return DirectionAt(angleDeg) * radius; }

float CircuitFlowLines::SnapAngle(float angle) const {
    // The floor of 1 degree keeps the division away from zero. With a snap of 45, 100 becomes 90,
    // while the tie at 22.5 goes to 0 and the one at 67.5 to 90.
    float s = std::max(turnSnapAngle, 1.f);
    return s * std::nearbyint(angle / s);
}

float CircuitFlowLines::PickTurnAngle() const {
    float s = std::max(turnSnapAngle, 1.f);
    // The step count is rounded, not cut: with a snap of 45, a maximum of 90 gives 2 steps, 30
    // still gives 1, and 20 gives 0, which means no turns.
    int m = RoundToInt(maxTurnAngle / s);
    if (m < 1) return 0;
    if (Random::value() < 0.35f) return 0;  // straight on
    int k = Random::Range(1, m + 1);
    return Random::value() < 0.5f ? -(s * float(k)) : s * float(k);
}

bool CircuitFlowLines::HasRings(float r0) const {
    // Fewer than one ring leaves no ring point to start the arm from: the path starts as without.
    return centerRing && r0 > 0 && maxArcAngle > 0 && ringLayers >= 1;
}

// The default 96 segments give a 75 degree arc 20 steps and a 15 degree arc 4. The minimum of 2
// keeps short arcs bent and the divisor k in GeneratePath above zero.
int CircuitFlowLines::ArcSteps(float arc) const {
    return std::clamp(RoundToInt(std::abs(arc) * float(ringSegments) / 360.f), 2, int(kMaxRingPoints));
}

// An upper bound that has to follow GeneratePath: if that adds points, this must grow too. By
// default the longest arc has 20 steps, so 21 points plus one step out make 22 per ring and 44 for
// two rings, to which the arm segments are added.
size_t CircuitFlowLines::MostPoints() const {
    size_t ring = 1;
    if (HasRings(ringRadius > 0 ? ringRadius : emitRadius)) {
        // Every ring's arc and step out, up to the budget, which the last ring may pass by an arc.
        size_t perRing = size_t(ArcSteps(std::max(std::abs(minArcAngle), std::abs(maxArcAngle)))) + 2;
        ring = std::min(perRing * size_t(ringLayers), kMaxRingPoints + perRing);
    }
    return ring + size_t(kMaxPathSegments);
}

std::span<const Vector3> CircuitFlowLines::GeneratePath(float totalLength, float armAngle) {
    const float A = armAngle;
    const Vector3 dir = DirectionAt(A);
    const Vector3 across{-dir.y, dir.x, 0};  // the arm direction turned by +90 degrees
    const float r0 = ringRadius > 0 ? ringRadius : emitRadius;
    // The start is spread around the arm direction: an arm at 45 with a spread of 40 starts
    // between 25 and 65 degrees.
    float a = A + Random::Range(-armSpreadAngle / 2, armSpreadAngle / 2);
    path_.clear();
    if (HasRings(r0)) {
        // The budget is tested between rings, so an arc is not cut midway. The first ring runs in
        // any case, which leaves path_ non-empty for back() below.
        for (int layer = 0; layer < ringLayers && path_.size() < kMaxRingPoints; ++layer) {
            float arc = Random::Range(minArcAngle, maxArcAngle);
            float sigma = Random::value() < 0.5f ? -arc : arc;  // clockwise, or counter-clockwise
            int k = ArcSteps(arc);
            float rho = r0 + ringGap * float(layer);
            for (int j = 0; j <= k; ++j) path_.push_back(AngleOnCircle(a + sigma * float(j) / float(k), rho));
            // The next ring starts at the angle where this arc ended, so the step out is purely
            // radial.
            a += sigma;
            if (layer < ringLayers - 1) path_.push_back(AngleOnCircle(a, rho + ringGap));  // out to the next ring
        }
    } else {
        path_.push_back(AngleOnCircle(a, r0));
    }

    // The arm band is centred on the line through the origin along A, not on the start point.
    Vector3 p = path_.back();
    // The first heading comes from the arm direction, not from the angle where the rings were
    // left.
    float h = SnapAngle(A);
    float travelled = 0;
    // The segment cap ends the loop even if the drawn lengths are tiny or zero; the path is then
    // shorter than totalLength.
    for (int segment = 0; segment < kMaxPathSegments && travelled < totalLength; ++segment) {
        float len = Random::Range(minSegmentLength, maxSegmentLength);
        // The last piece is cut to fit: with 1.7 of 2 travelled, a drawn 0.5 becomes 0.3.
        if (len > totalLength - travelled) len = totalLength - travelled;
        if (travelled > 0) {  // the first segment never turns
            h = SnapAngle(h + PickTurnAngle());
            // Holds the heading near the arm direction: for an arm at 45 with a limit of 45, a
            // turn to 135 is brought back to 90. Snapping comes last, so headings stay multiples
            // of the snap even where that passes the limit by up to half a step.
            float d = AngleDiff(A, h);
            if (d > maxDeviationAngle)
                h = SnapAngle(A + maxDeviationAngle);
            else if (d < -maxDeviationAngle)
                h = SnapAngle(A - maxDeviationAngle);
        }
        p = p + DirectionAt(h) * len;
        if (clampToArmWidth) {
            // The band width is taken at the start of the piece. Halfway along, the defaults 0.6
            // and 2 give a width of 1.3 and a half of 0.65, so a point 0.9 to the side is moved
            // back by 0.25. The heading h is not changed by this, and a half of zero or less
            // switches the clamp off.
            float t = std::clamp(travelled / totalLength, 0.f, 1.f);
            float half = (armWidth + t * (armWidthEnd - armWidth)) / 2;
            if (half > 0) {
                float o = Vector3::Dot(p, across);
                if (o > half)
                    p = p - across * (o - half);
                else if (o < -half)
                    p = p - across * (o + half);
            }
        }
        path_.push_back(p);
        // Counts the drawn length, not the distance left after the sideways clamp.
        travelled += len;
    }
    return path_;
}

}  // namespace ts
