#pragma once

namespace ts {

class DrawList;

// Bounds the geometry every backend is given, whatever a stage scales or moves: a geometry item
// that shows nowhere on the screen (or inside its clip) leaves the list, as does one with a
// position that is not a number; one that reaches more than kUncutReach past what shows is cut
// to it. Rasterisers that hold positions in 32-bit fixed point (SDL's software triangles) read
// outside the picture once geometry spans millions of pixels, and a GPU loses precision.
//
// Where a cut piece's picture points all fall inside one texel of its picture (a sprite scaled a
// million times), they are set to that texel's centre: rasterisers that round picture points to
// whole texels would otherwise sample nothing, and the texel's colour times the vertex colour is
// what the piece shows.
void ClipToScreen(DrawList& list);

inline constexpr float kUncutReach = 1024;  // pixels

}  // namespace ts
