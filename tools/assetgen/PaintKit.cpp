/*
 * Small painting steps and a size check for the painters. Each step draws straight into the raster
 * it is given, so later calls cover earlier ones.
 */
#include "PaintKit.h"

#include <algorithm>

namespace assetgen {

Space SizeOf(const Recipe& recipe, int width, int height) {
    std::vector<float> size = recipe.Numbers("size", {float(width), float(height)});
    if (size.size() != 2 || size[0] < 8 || size[1] < 8 || size[0] > 4096 || size[1] > 4096)
        recipe.Fail("/size", "[width, height] in pixels, 8 to 4096, is expected");
    return {int(size[0]), int(size[1])};
}

void Outlined(Raster& r, const Shape& s, const Paint& paint, float rim, Rgba rimColour) {
    // The rim goes down first, grown by `rim` pixels, so the body laid over it leaves just that
    // band showing.
    if (rim > 0) r.Fill(s, Solid(rimColour), rim);
    r.Fill(s, paint);
}

void Label(Raster& r, const std::string& text, Vec centre, float width, float maxCell, Rgba colour) {
    TextStyle style;
    style.cell = FitCell(text, width, maxCell);
    style.fill = colour;
    style.outlineWidth = std::max(1.5f, style.cell * 0.45f);
    DrawText(r, text, centre, style);
}

void Sheen(Raster& r, const Shape& s, float strength) {
    // Linear clamps beyond its ends, so below `mid` alpha stays 0.
    float top = s.y0, mid = s.y0 + (s.y1 - s.y0) * 0.5f;
    r.Fill(s, Linear({0, top}, {1, 1, 1, strength}, {0, mid}, {1, 1, 1, 0}));
}

}  // namespace assetgen
