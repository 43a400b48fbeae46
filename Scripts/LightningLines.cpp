/*
 * Draws randomly zigzagging paths for the lines managed by LineEffect. BeginRebuild prepares the
 * table of headings, MakeLine gives each line a heading, a colour and a first path, and
 * RegenerateLinePath later replaces the path while keeping that heading. Both get their points
 * through DrawPath and GeneratePath, which reuse one buffer, so a returned span is valid only
 * until the next path is drawn.
 */
#include "LightningLines.h"

#include <algorithm>

#include "LinePath.h"
#include "reflect/TypeBuilder.h"
#include "runtime/Random.h"

namespace ts {

const TypeInfo& LightningLines::StaticType() {
    static const TypeInfo t = TypeBuilder<LightningLines>("LightningLines", &LineEffect::StaticType())
                                  .Field("minZigzagFrequency", &LightningLines::minZigzagFrequency, AtLeast(0.1))
                                  .Field("maxZigzagFrequency", &LightningLines::maxZigzagFrequency, AtLeast(0.1))
                                  .Field("minZigzagAngle", &LightningLines::minZigzagAngle, Between(0, 180))
                                  .Field("maxZigzagAngle", &LightningLines::maxZigzagAngle, Between(0, 180))
                                  .Field("zigzagAngleMode", &LightningLines::zigzagAngleMode)
                                  .Field("maxDeviationAngle", &LightningLines::maxDeviationAngle, Between(0, 90))
                                  .Field("parallelMode", &LightningLines::parallelMode)
                                  .Field("parallelInterval", &LightningLines::parallelInterval, AtLeast(1))
                                  .Field("emitMode", &LightningLines::emitMode)
                                  .Field("emitAngleCenter", &LightningLines::emitAngleCenter)
                                  .Field("directionCount", &LightningLines::directionCount, Between(1, kMaxLines))
                                  .Field("directionSpreadAngle", &LightningLines::directionSpreadAngle, Between(0, 360))
                                  .Field("directionSpread", &LightningLines::directionSpread)
                                  .Field("emitAngleRange", &LightningLines::emitAngleRange, Between(0, 360))
                                  .Field("startWidth", &LightningLines::startWidth, AtLeast(0))
                                  .Field("clampToStartWidth", &LightningLines::clampToStartWidth)
                                  .Field("emitRadius", &LightningLines::emitRadius, AtLeast(0))
                                  .Field("visibleLength", &LightningLines::visibleLength, Between(0.02, 1))
                                  .Field("flowDirection", &LightningLines::flowDirection)
                                  .Build();
    return t;
}
const TypeInfo& LightningLines::type() const { return StaticType(); }
TS_REGISTER_TYPE(LightningLines)

LightningLines::LightningLines()
    : LineEffect(Defaults{.lineCount = 12,
                          .minWidth = 0.02f,
                          .maxWidth = 0.08f,
                          .minPathLength = 2,
                          .maxPathLength = 6,
                          .flowSpeed = 1.2f,
                          .intensity = 2,
                          .colors = {{{0.4f, 0.8f, 1, 1}, 0}, {Color::white(), 1}}}) {}

void LightningLines::StyleRenderer(LineRenderer& lr) const { lr.numCapVertices = 2; }

void LightningLines::BeginRebuild() {
    // Cleared in either case, because MakeLine takes an empty table as the sign to fall back on
    // emitAngleCenter.
    directions_.clear();
    if (emitMode == EmitMode::Directional) BuildDirectionTable();
}

void LightningLines::MakeLine(int index, LineRenderer& lr, LineEffect::Line& base) {
    float angle = directions_.empty() ? emitAngleCenter : directions_[size_t(index) % directions_.size()];
    // Room for the longest path these settings make, so that new paths at pass ends stay off the heap.
    lr.positions.reserve(size_t(SegmentCount(maxPathLength, maxZigzagFrequency)) + 1);
    lr.SetPositions(DrawPath(angle));
    // The unchecked cast relies on the base passing lines that were created as this class's own
    // Line.
    auto& l = static_cast<Line&>(base);
    l.color = DrawColor();
    l.emitAngle = angle;
}

// Colour and heading stay as MakeLine set them; length, frequency and turns are drawn anew. A line
// whose renderer is gone is left alone.
void LightningLines::RegenerateLinePath(LineEffect::Line& base) {
    auto& l = static_cast<Line&>(base);
    std::span<const Vector3> path = DrawPath(l.emitAngle);
    if (LineRenderer* lr = l.lr.get()) lr->SetPositions(path);
}

std::span<const Vector3> LightningLines::DrawPath(float directionalAngle) {
    float totalLength = Random::Range(minPathLength, maxPathLength);
    float frequency = Random::Range(minZigzagFrequency, maxZigzagFrequency);
    return GeneratePath(totalLength, frequency, directionalAngle);
}

int LightningLines::SegmentCount(float totalLength, float frequency) {
    // Length 6 at frequency 2 gives 12 segments, while 2 at 0.1 rounds to 0 and is raised to 2.
    // The lower bound also keeps GeneratePath from dividing by zero, and the upper one limits the
    // points per line.
    return std::clamp(RoundToInt(totalLength * frequency), 2, kMaxPathSegments);
}

const std::vector<float>& LightningLines::BuildDirectionTable() {
    int n = std::min(directionCount, kMaxLines);  // more directions than lines are never taken
    directions_.clear();
    // Also catches a count of zero or less before the division below. A single direction sits
    // exactly on the centre, without any random offset.
    if (n <= 1) {
        directions_.push_back(emitAngleCenter);
        return directions_;
    }
    // The sector is cut into n equal slots, one direction in each, so no two coincide.
    float slot = directionSpreadAngle / float(n);
    // With 4 directions over 120 degrees centred on 90, slots are 30 wide and start at 30. The
    // even spread takes their middles, 45, 75, 105 and 135; the random one takes a point inside
    // each slot.
    float first = emitAngleCenter - directionSpreadAngle / 2;
    for (int i = 0; i < n; ++i) {
        float j = directionSpread == DirectionSpreadMode::Random ? Random::Range(0.f, slot) : slot / 2;
        directions_.push_back(slot * float(i) + first + j);
    }
    return directions_;
}

float LightningLines::SampleZigzagAngle() const {
    // Extremes picks one of the two limits with equal chance and nothing in between.
    if (zigzagAngleMode == ZigzagAngleMode::Extremes) return Random::value() < 0.5f ? minZigzagAngle : maxZigzagAngle;
    return Random::Range(minZigzagAngle, maxZigzagAngle);
}

std::span<const Vector3> LightningLines::GeneratePath(float totalLength, float frequency, float directionalAngle) {
    int n = SegmentCount(totalLength, frequency);
    const bool directional = emitMode == EmitMode::Directional;
    float theta0;
    Vector3 p, across;
    if (directional) {
        theta0 = directionalAngle;
        Vector3 d = DirectionAt(theta0);
        across = {-d.y, d.x, 0};  // d turned by +90 degrees
        // The start is shifted sideways by up to half of startWidth, so lines sharing a heading
        // need not share a starting point.
        float o = Random::Range(-startWidth / 2, startWidth / 2);
        p = d * emitRadius + across * o;
    } else {
        // Here the passed angle is ignored: each path draws its own heading around the centre and
        // starts on the circle of emitRadius along it.
        theta0 = emitAngleCenter + Random::Range(-emitAngleRange / 2, emitAngleRange / 2);
        p = DirectionAt(theta0) * emitRadius;
    }
    // Only the directional branch sets `across`, so the band must not be applied in the other
    // mode.
    const bool clamp = clampToStartWidth && directional;
    const float halfBand = startWidth / 2;
    const int period = std::max(parallelInterval, 1);  // below 1 would divide by zero
    // All steps are equally long, so the n steps add up to totalLength unless the band below
    // shifts a point.
    const float step = totalLength / float(n);
    path_.clear();
    path_.push_back(p);
    float theta = theta0;
    for (int i = 1; i <= n; ++i) {
        // With an interval of 3, segments 1, 4 and 7 run along the base heading; with 1, every
        // segment does and the path is straight.
        if (parallelMode && (i - 1) % period == 0) {
            theta = theta0;  // later zigzags turn from the base again
        } else {
            // Turns accumulate; a heading that strays too far is held at the limit on its side.
            float a = SampleZigzagAngle();
            theta = Random::value() < 0.5f ? theta - a : theta + a;
            // The stray is measured from the base heading, not the previous segment. With a limit
            // of 60, two turns of 40 to the same side reach 80 and are held at 60.
            float d = AngleDiff(theta0, theta);
            if (d > maxDeviationAngle)
                theta = theta0 + maxDeviationAngle;
            else if (d < -maxDeviationAngle)
                theta = theta0 - maxDeviationAngle;
        }
        p = p + DirectionAt(theta) * step;
        if (clamp) {  // back across the direction into the band through the origin
            // `o` is the signed sideways distance from the centre line. With a half band of 0.5, a
            // point at 0.8 moves back by 0.3 and one at -0.8 moves forward by 0.3; progress along
            // the direction is untouched.
            float o = Vector3::Dot(p, across);
            if (o > halfBand)
                p = p - across * (o - halfBand);
            else if (o < -halfBand)
                p = p - across * (o + halfBand);
        }
        // The corrected point is stored and is also where the next segment starts, giving n + 1
        // points with the start.
        path_.push_back(p);
    }
    return path_;
}

}  // namespace ts
