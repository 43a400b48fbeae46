#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "render/DrawList.h"

namespace ts {

// What laying out text needs to know of the typefaces. A run is drawn in faces chosen per
// character (a fallback face for characters the first one lacks), each measured in pixels.
class TextMetrics {
public:
    virtual ~TextMetrics() = default;
    virtual int FaceFor(char32_t codePoint, const TextRun& run) = 0;
    virtual float Width(std::string_view utf8, int face, const TextRun& run) = 0;
    virtual float Ascent(int face, const TextRun& run) = 0;      // pixels above the baseline
    virtual float LineHeight(int face, const TextRun& run) = 0;  // pixels from one line to the next
};

// A stretch of one run in one face on one line.
struct TextPiece {
    uint32_t run;  // index into the runs laid out
    int face;
    std::string text;
    float x;         // pixels from the box's left edge
    float baseline;  // pixels down from the box's top edge
};

struct TextLayout {
    std::vector<TextPiece> pieces;
    float width = 0, height = 0;  // of the text itself, pixels
};

// Lays runs out one after another in a box `boxWidth` × `boxHeight` pixels: lines break at
// line breaks, and at spaces or between East Asian characters where the next word would
// pass the box's width (a word wider than the box stays whole); spaces at a break are
// dropped. Lines are as high as their tallest run, aligned in the box by `alignment`.
void LayOutText(std::span<const TextRun> runs, float boxWidth, float boxHeight, TextAnchor alignment,
                TextMetrics& metrics, TextLayout& out);

// The next code point of UTF-8 text at `at`, which moves past it; a malformed byte counts as
// U+FFFD and one byte.
char32_t NextCodePoint(std::string_view text, size_t& at);

}  // namespace ts
