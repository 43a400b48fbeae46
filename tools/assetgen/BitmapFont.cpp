/*
 * Draws one line of text as rounded dots taken from a 5 × 7 table, with an optional outline
 * beneath the fill. TextWidth and TextHeight use the same spacing as DrawText, so a cell size
 * chosen with FitCell fits when it is drawn. DrawText centres the line, gathers the coverage of
 * all its dots in a buffer, and lays that on the raster once for each colour.
 */
#include "BitmapFont.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <vector>

#include "Shapes.h"

namespace assetgen {
namespace {

constexpr int kCols = 5, kRows = 7;

// Rows run from top to bottom with one character per dot, '1' for ink. Each string needs kCols
// characters, since DrawText indexes that far without looking at its length.
struct Glyph {
    char c;
    std::array<const char*, kRows> rows;
};

// Drawn for this tool: blocky capitals, figures and the punctuation the demo's labels use.
constexpr Glyph kGlyphs[] = {
    {'A', {"01110", "10001", "10001", "11111", "10001", "10001", "10001"}},
    {'B', {"11110", "10001", "10001", "11110", "10001", "10001", "11110"}},
    {'C', {"01110", "10001", "10000", "10000", "10000", "10001", "01110"}},
    {'D', {"11110", "10001", "10001", "10001", "10001", "10001", "11110"}},
    {'E', {"11111", "10000", "10000", "11110", "10000", "10000", "11111"}},
    {'F', {"11111", "10000", "10000", "11110", "10000", "10000", "10000"}},
    {'G', {"01110", "10001", "10000", "10111", "10001", "10001", "01111"}},
    {'H', {"10001", "10001", "10001", "11111", "10001", "10001", "10001"}},
    {'I', {"01110", "00100", "00100", "00100", "00100", "00100", "01110"}},
    {'J', {"00111", "00010", "00010", "00010", "00010", "10010", "01100"}},
    {'K', {"10001", "10010", "10100", "11000", "10100", "10010", "10001"}},
    {'L', {"10000", "10000", "10000", "10000", "10000", "10000", "11111"}},
    {'M', {"10001", "11011", "10101", "10101", "10001", "10001", "10001"}},
    {'N', {"10001", "10001", "11001", "10101", "10011", "10001", "10001"}},
    {'O', {"01110", "10001", "10001", "10001", "10001", "10001", "01110"}},
    {'P', {"11110", "10001", "10001", "11110", "10000", "10000", "10000"}},
    {'Q', {"01110", "10001", "10001", "10001", "10101", "10010", "01101"}},
    {'R', {"11110", "10001", "10001", "11110", "10100", "10010", "10001"}},
    {'S', {"01111", "10000", "10000", "01110", "00001", "00001", "11110"}},
    {'T', {"11111", "00100", "00100", "00100", "00100", "00100", "00100"}},
    {'U', {"10001", "10001", "10001", "10001", "10001", "10001", "01110"}},
    {'V', {"10001", "10001", "10001", "10001", "10001", "01010", "00100"}},
    {'W', {"10001", "10001", "10001", "10101", "10101", "10101", "01010"}},
    {'X', {"10001", "10001", "01010", "00100", "01010", "10001", "10001"}},
    {'Y', {"10001", "10001", "01010", "00100", "00100", "00100", "00100"}},
    {'Z', {"11111", "00001", "00010", "00100", "01000", "10000", "11111"}},
    {'0', {"01110", "10001", "10011", "10101", "11001", "10001", "01110"}},
    {'1', {"00100", "01100", "00100", "00100", "00100", "00100", "01110"}},
    {'2', {"01110", "10001", "00001", "00010", "00100", "01000", "11111"}},
    {'3', {"11111", "00010", "00100", "00010", "00001", "10001", "01110"}},
    {'4', {"00010", "00110", "01010", "10010", "11111", "00010", "00010"}},
    {'5', {"11111", "10000", "11110", "00001", "00001", "10001", "01110"}},
    {'6', {"00110", "01000", "10000", "11110", "10001", "10001", "01110"}},
    {'7', {"11111", "00001", "00010", "00100", "01000", "01000", "01000"}},
    {'8', {"01110", "10001", "10001", "01110", "10001", "10001", "01110"}},
    {'9', {"01110", "10001", "10001", "01111", "00001", "00010", "01100"}},
    {' ', {"00000", "00000", "00000", "00000", "00000", "00000", "00000"}},
    {'!', {"00100", "00100", "00100", "00100", "00100", "00000", "00100"}},
    {'\'', {"00100", "00100", "01000", "00000", "00000", "00000", "00000"}},
    {'-', {"00000", "00000", "00000", "11111", "00000", "00000", "00000"}},
    {'.', {"00000", "00000", "00000", "00000", "00000", "01100", "01100"}},
    {',', {"00000", "00000", "00000", "00000", "01100", "00100", "01000"}},
    {'/', {"00001", "00001", "00010", "00100", "01000", "10000", "10000"}},
    {':', {"00000", "01100", "01100", "00000", "01100", "01100", "00000"}},
    {'?', {"01110", "10001", "00001", "00010", "00100", "00000", "00100"}},
    {'+', {"00000", "00100", "00100", "11111", "00100", "00100", "00000"}},
    {'&', {"01100", "10010", "10100", "01000", "10101", "10010", "01101"}},
    {'>', {"10000", "01000", "00100", "00010", "00100", "01000", "10000"}},
    {'<', {"00001", "00010", "00100", "01000", "00100", "00010", "00001"}},
};

// The detour through unsigned char matters because toupper is undefined for most negative values.
// A character without a glyph is looked up again as '?', so that entry must stay in the table or
// the recursion would not end.
const Glyph& Find(char c) {
    char upper = char(std::toupper(static_cast<unsigned char>(c)));
    for (const Glyph& g : kGlyphs)
        if (g.c == upper) return g;
    return Find('?');
}

constexpr float kAdvance = kCols + 1;  // dots per letter, with the gap

}  // namespace

// The last letter has no gap after it, hence the - 1: "AB" at cell 8 is (2 * 6 - 1) * 8 = 88
// pixels. Empty text is treated apart, as the formula would give a negative width.
float TextWidth(std::string_view text, float cell) { return text.empty() ? 0 : (text.size() * kAdvance - 1) * cell; }

float TextHeight(float cell) { return kRows * cell; }

// Width grows in proportion to the cell, so measuring at cell 1 is enough. "DEMO" is 23 dots wide:
// in 115 pixels it gets cell 5, in 230 pixels it could have 10 but a maxCell of 8 holds it there.
// Empty text takes maxCell and avoids a division by zero.
float FitCell(std::string_view text, float width, float maxCell) {
    float w = TextWidth(text, 1);
    return w <= 0 ? maxCell : std::min(maxCell, width / w);
}

void DrawText(Raster& raster, std::string_view text, Vec centre, const TextStyle& style) {
    float c = style.cell;
    // From here on positions count from the top left corner of the text.
    Vec origin{centre.x - TextWidth(text, c) * 0.5f, centre.y - TextHeight(c) * 0.5f};
    // Coverage is gathered per pixel (the strongest dot wins) and laid once, so that
    // translucent colours show no seams where dots overlap.
    float margin = style.outlineWidth + 2;
    // The buffer spans the text plus a margin that leaves room for the outline and the soft edge.
    // The extra 2 makes up for the fractions cut off by int: a lone "A" at cell 8 without outline
    // is 40 × 56 pixels and gets 46 × 62.
    int x0 = int(origin.x - margin), y0 = int(origin.y - margin);
    int w = int(TextWidth(text, c) + 2 * margin) + 2, h = int(TextHeight(c) + 2 * margin) + 2;
    // Draws the whole text in one colour, with every dot widened by `grow` pixels on each side.
    auto layer = [&](float grow, Rgba colour) {
        std::vector<float> cover(size_t(w) * h, 0);
        // This walks bytes, not characters, so a letter of two bytes in UTF-8 takes two places.
        for (size_t i = 0; i < text.size(); ++i) {
            const Glyph& g = Find(text[i]);
            for (int row = 0; row < kRows; ++row)
                for (int col = 0; col < kCols; ++col) {
                    if (g.rows[row][col] != '1') continue;
                    // The halves aim at the middle of the dot: at cell 8 the second letter's first
                    // column is centred (6 + 0.5) * 8 = 52 pixels right of the origin.
                    Vec mid{origin.x + (i * kAdvance + col + 0.5f) * c, origin.y + (row + 0.5f) * c};
                    // Slightly oversized dots join their neighbours into strokes without seams.
                    Shape dot = RoundRect(mid, {c * 0.56f, c * 0.56f}, c * 0.2f);
                    // Only pixels near the dot are visited, and the limits are also held to the
                    // buffer so that the index into `cover` stays in range.
                    for (int y = std::max(y0, int(dot.y0 - grow - 1)); y < std::min(y0 + h, int(dot.y1 + grow + 2));
                         ++y)
                        for (int x = std::max(x0, int(dot.x0 - grow - 1)); x < std::min(x0 + w, int(dot.x1 + grow + 2));
                             ++x) {
                            // The distance is taken at the pixel's centre and is negative inside
                            // the dot. Coverage is 0.5 on the edge, 1 from half a pixel inside and
                            // 0 from half a pixel outside; with grow 4 the edge moves out to
                            // distance 4.
                            float v = std::clamp(0.5f - (dot.distance(x + 0.5f, y + 0.5f) - grow), 0.0f, 1.0f);
                            float& slot = cover[size_t(y - y0) * w + (x - x0)];
                            slot = std::max(slot, v);
                        }
                }
        }
        // The buffer is not clipped to the picture, so Lay is also handed coordinates beyond it
        // when the text overhangs.
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                if (float v = cover[size_t(y) * w + x]; v > 0) raster.Lay(x0 + x, y0 + y, colour, v);
    };
    // The outline must go first. It also fills the area under the letters, so a translucent fill
    // shows the outline's colour through it.
    if (style.outlineWidth > 0) layer(style.outlineWidth, style.outline);
    layer(0, style.fill);
}

}  // namespace assetgen
