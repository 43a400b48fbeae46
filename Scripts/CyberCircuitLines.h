#pragma once
#include <array>
#include <span>
#include <vector>

#include "LineEffect.h"
#include "reflect/Enum.h"

namespace ts {

// Right-angled circuit traces in a rectangle centred on the origin: each line starts at a
// random point and walks in axis-aligned steps, straight on or turning a quarter turn at each
// node, never stepping back onto or next to its own earlier points, optionally on a square
// grid and kept inside the rectangle. The strips lie flat in the object's plane.
class CyberCircuitLines : public LineEffect {
public:
    const TypeInfo& type() const override;
    static const TypeInfo& StaticType();

    // The window runs from a line's first point to its last, or back from the last.
    TS_NESTED_ENUM(FlowDirection, Forward, Backward)

    CyberCircuitLines();

    float areaWidth = 10, areaHeight = 6;                     // local units: the rectangle lines start in
    bool keepInsideArea = true;                               // steps that would leave it are refused
    float minZigzagFrequency = 0.5f, maxZigzagFrequency = 2;  // nodes per unit of length
    float straightChance = 0.15f;                             // of keeping the heading at a node
    int cornerVertices = 2;                                   // extra vertices in each corner of the strip; 0: sharp
    bool snapToGrid = false;                                  // start point and step lengths on a square grid
    float gridSize = 0.5f;                                    // local units
    float visibleLength = 0.15f;                              // the window half-width, fraction of the path
    FlowDirection flowDirection = FlowDirection::Forward;

    // Right, up, left, down: from heading d, d + 1 turns left, d + 3 right, d + 2 goes back.
    static const std::array<Vector3, 4> Dirs;

    // One walk of `totalLength` (local units) with `frequency` nodes per unit. Valid until the
    // next call.
    std::span<const Vector3> GeneratePath(float totalLength, float frequency);
    Vector3 Snap(Vector3 p) const;                            // the nearest grid point
    static bool Inside(Vector3 p, float halfW, float halfH);  // the border counts as inside
    // Whether c comes within `clearance` of a point of `pts` other than the last.
    static bool TooClose(Vector3 c, std::span<const Vector3> pts, float clearance);

protected:
    void MakeLine(int index, LineRenderer& lr, Line& l) override;
    void RegenerateLinePath(LineEffect::Line& l) override;
    void StyleRenderer(LineRenderer& lr) const override;
    float HalfWidth(const LineEffect::Line&) const override { return visibleLength; }
    bool ReversedFlow() const override { return flowDirection == FlowDirection::Backward; }
    const char* Unbuildable() const override;

private:
    std::span<const Vector3> DrawPath();  // draws length and frequency first

    std::vector<Vector3> path_;  // scratch, reused so that regenerating a path stays off the heap
};

}  // namespace ts
