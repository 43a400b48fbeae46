#pragma once
#include <span>
#include <vector>

#include "LineEffect.h"

namespace ts {

// Circuit traces around rings: each line starts on the innermost of a few concentric rings,
// follows a random arc along each ring, steps out from ring to ring, then leaves as a trace
// whose headings are whole multiples of a snap angle, the lines dealt to a few arms. Every
// line has its own window half-width.
class CircuitFlowLines : public LineEffect {
public:
    const TypeInfo& type() const override;
    static const TypeInfo& StaticType();

    CircuitFlowLines();

    float turnSnapAngle = 45;                                 // degrees: every arm heading is a multiple
    float minSegmentLength = 0.25f, maxSegmentLength = 0.6f;  // local units, one straight arm piece
    float maxTurnAngle = 90;                                  // degrees, one turn, in whole snap steps
    float maxDeviationAngle = 45;            // degrees between an arm heading and the line's arm direction
    int armCount = 4;                        // 0 or 1: every line its own random direction
    float armAngleOffset = 45;               // degrees: the first arm's direction
    float armSpreadAngle = 40;               // degrees along the ring around the arm direction
    float armWidth = 0.6f, armWidthEnd = 2;  // local units: the arm band at its start and its end
    bool clampToArmWidth = true;
    bool centerRing = true;                    // start on the rings and follow arcs before leaving along the arm
    float ringRadius = 0;                      // innermost ring, local units; 0: emitRadius
    int ringLayers = 2;                        // below 1: no rings
    float ringGap = 0.35f;                     // local units between neighbouring rings
    float minArcAngle = 15, maxArcAngle = 75;  // degrees of arc on each ring; a maximum of 0: no rings
    int ringSegments = 96;                     // of a full circle
    float emitRadius = 0.8f;                   // local units; where lines start
    float minVisibleLength = 0.1f, maxVisibleLength = 0.25f;  // each line's window half-width

    struct Line : LineEffect::Line {
        float armAngle = 0;       // degrees: the line's arm direction
        float visibleLength = 0;  // the line's window half-width, fraction of the path
    };
    const Line& line(size_t i) const { return static_cast<const Line&>(*lines()[i]); }

    float ComputeArmAngle(int index) const;  // degrees
    // One path whose arm part is `totalLength` long, leaving along `armAngle` (degrees). Valid
    // until the next call.
    std::span<const Vector3> GeneratePath(float totalLength, float armAngle);
    static Vector3 AngleOnCircle(float angleDeg, float radius);
    float SnapAngle(float angle) const;  // to the nearest multiple of the snap, ties to even
    float PickTurnAngle() const;         // degrees: 0, or a signed whole number of snap steps

    // The most points the rings give one path, whatever their settings ask for.
    static constexpr size_t kMaxRingPoints = 2048;

protected:
    void MakeLine(int index, LineRenderer& lr, LineEffect::Line& l) override;
    std::unique_ptr<LineEffect::Line> NewLine() const override { return std::make_unique<Line>(); }
    void RegenerateLinePath(LineEffect::Line& l) override;
    void StyleRenderer(LineRenderer& lr) const override;
    float HalfWidth(const LineEffect::Line& l) const override { return static_cast<const Line&>(l).visibleLength; }
    bool ReversedFlow() const override { return false; }

private:
    std::span<const Vector3> DrawPath(float armAngle);  // draws the length first
    bool HasRings(float r0) const;
    int ArcSteps(float arc) const;
    size_t MostPoints() const;

    std::vector<Vector3> path_;  // scratch, reused so that regenerating a path stays off the heap
};

}  // namespace ts
