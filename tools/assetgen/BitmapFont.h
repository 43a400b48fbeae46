#pragma once
// A built-in 5 × 7 block font, so that labels look the same on every machine (no font files).
#include <string_view>

#include "Raster.h"

namespace assetgen {

struct TextStyle {
    float cell = 8;  // pixels per font dot
    Rgba fill{1, 1, 1, 1};
    Rgba outline{0, 0, 0, 0.85f};
    float outlineWidth = 0;  // pixels; 0: none
};

// Width and height in pixels of one line of text.
float TextWidth(std::string_view text, float cell);
float TextHeight(float cell);
// The largest dot size, at most `maxCell`, at which `text` fits in `width` pixels.
float FitCell(std::string_view text, float width, float maxCell);
// One line centred on `centre`. Letters are upper case; unknown characters show as '?'.
void DrawText(Raster& raster, std::string_view text, Vec centre, const TextStyle& style);

}  // namespace assetgen
