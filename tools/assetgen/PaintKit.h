#pragma once
// What the painters share: sizes from recipes, outlined shapes, labels that fit.
#include <string>

#include "BitmapFont.h"
#include "Recipe.h"
#include "Shapes.h"

namespace assetgen {

inline const Rgba kInk{0.05f, 0.06f, 0.1f, 1};  // outlines: dark enough on every colour
inline const Rgba kWhite{1, 1, 1, 1};

// The recipe's "size" [w, h] in pixels, else the kind's own.
Space SizeOf(const Recipe& recipe, int width, int height);

// The shape with a dark rim behind it: edges that stay readable when the picture is small.
void Outlined(Raster& r, const Shape& s, const Paint& paint, float rim, Rgba rimColour = kInk);

// One line of capitals centred on `centre`, as large as fits `width` up to `maxCell` dots.
void Label(Raster& r, const std::string& text, Vec centre, float width, float maxCell, Rgba colour = kWhite);

// A glossy top half: the sheen that makes a flat shape read as a toy's plastic.
void Sheen(Raster& r, const Shape& s, float strength = 0.35f);

}  // namespace assetgen
