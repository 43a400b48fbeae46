#pragma once
#include <span>
#include <vector>

#include "LineEffect.h"
#include "reflect/Enum.h"

namespace ts {

// Lightning: jagged lines that start on a circle around the origin (or on a short band across
// an emission direction) and zigzag outward, each with a bright window running along it.
class LightningLines : public LineEffect {
public:
    const TypeInfo& type() const override;
    static const TypeInfo& StaticType();

    // How large one turn is: anywhere between the two turn angles, or exactly one of them.
    TS_NESTED_ENUM(ZigzagAngleMode, Range, Extremes)
    // Lines leave in random directions within a sector, or along one or a few chosen directions.
    TS_NESTED_ENUM(EmitMode, Radiate, Directional)
    // Several directions: each at the centre of its slot of the sector, or anywhere inside it.
    TS_NESTED_ENUM(DirectionSpreadMode, Even, Random)
    // The window runs from a line's start outward, or from its end back to the start.
    TS_NESTED_ENUM(FlowDirection, Outward, Inward)

    LightningLines();

    float minZigzagFrequency = 0.8f, maxZigzagFrequency = 2.5f;  // segments per unit of length
    float minZigzagAngle = 15, maxZigzagAngle = 55;              // degrees, one turn
    ZigzagAngleMode zigzagAngleMode = ZigzagAngleMode::Range;
    float maxDeviationAngle = 60;  // degrees away from the base direction; below 90 lines head outward
    bool parallelMode = false;     // every parallelInterval-th segment, from the first, runs along the base
    int parallelInterval = 3;      // below 1 counts as 1
    EmitMode emitMode = EmitMode::Radiate;
    float emitAngleCenter = 0;        // degrees: 0 right, 90 up
    int directionCount = 1;           // Directional
    float directionSpreadAngle = 60;  // degrees, Directional with several directions
    DirectionSpreadMode directionSpread = DirectionSpreadMode::Even;
    float emitAngleRange = 360;  // degrees, Radiate: sector of the start directions
    float startWidth = 1;        // local units, Directional: band across the direction
    bool clampToStartWidth = false;
    float emitRadius = 0;          // local units from the origin to the start points
    float visibleLength = 0.125f;  // the window half-width, fraction of the path
    FlowDirection flowDirection = FlowDirection::Outward;

    struct Line : LineEffect::Line {
        float emitAngle = 0;  // degrees: the direction the line's paths are built along
    };
    const Line& line(size_t i) const { return static_cast<const Line&>(*lines()[i]); }

    // One path of `totalLength` (local units) with `frequency` segments per unit; in Directional
    // mode along `directionalAngle` (degrees). Valid until the next call.
    std::span<const Vector3> GeneratePath(float totalLength, float frequency, float directionalAngle);
    // The emission directions (degrees) of a Directional rebuild; line i takes entry i mod size.
    // Valid until the next call.
    const std::vector<float>& BuildDirectionTable();
    float SampleZigzagAngle() const;  // degrees

protected:
    void BeginRebuild() override;
    void MakeLine(int index, LineRenderer& lr, LineEffect::Line& l) override;
    std::unique_ptr<LineEffect::Line> NewLine() const override { return std::make_unique<Line>(); }
    void RegenerateLinePath(LineEffect::Line& l) override;
    void StyleRenderer(LineRenderer& lr) const override;
    float HalfWidth(const LineEffect::Line&) const override { return visibleLength; }
    bool ReversedFlow() const override { return flowDirection == FlowDirection::Inward; }

private:
    std::span<const Vector3> DrawPath(float directionalAngle);    // draws length and frequency first
    static int SegmentCount(float totalLength, float frequency);  // 2 to kMaxPathSegments

    std::vector<float> directions_;  // during a rebuild; each line keeps its own in emitAngle
    std::vector<Vector3> path_;      // scratch, reused so that regenerating a path stays off the heap
};

}  // namespace ts
