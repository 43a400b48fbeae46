#pragma once
// Signed-distance shapes in pixel coordinates (x right, y down).
#include <vector>

#include "Raster.h"

namespace assetgen {

Shape Circle(Vec centre, float radius);
Shape Ring(Vec centre, float radius, float halfWidth);
Shape RoundRect(Vec centre, Vec half, float cornerRadius);
Shape Capsule(Vec a, Vec b, float radius);
Shape Polygon(std::vector<Vec> points);
// A star of `points` tips; `turn` rotates it, in turns (1 = a full turn).
Shape Star(Vec centre, float outer, float inner, int points, float turn = 0);
// A regular polygon of `sides`.
Shape Regular(Vec centre, float radius, int sides, float turn = 0);
// Part of a ring between two angles, in turns clockwise from the top.
Shape Arc(Vec centre, float radius, float halfWidth, float fromTurn, float toTurn);

Shape Union(Shape a, Shape b);
Shape Subtract(Shape from, Shape cut);
Shape Intersect(Shape a, Shape b);
// The shape mirrored about the vertical line x = axis.
Shape MirrorX(Shape s, float axis);

// A picture's space in world units: 100 pixels a unit, origin at the centre, y up.
struct Space {
    int width, height;
    float pixelsPerUnit = 100;
    Vec P(float x, float y) const { return {width * 0.5f + x * pixelsPerUnit, height * 0.5f - y * pixelsPerUnit}; }
    float L(float units) const { return units * pixelsPerUnit; }
};

}  // namespace assetgen
