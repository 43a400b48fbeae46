/*
 * Breaks styled text into lines and places them in a box. Tokenize cuts the runs into words,
 * spaces and line breaks, each of one run and one face, and measures them. LayOutText fills lines
 * greedily with those tokens, finds each line's height, then gives every piece an x and a baseline
 * counted from the box's top left corner, y down. Fonts are reached only through TextMetrics, so
 * the same calls must give the same measures throughout one layout.
 */
#include "backends/sdl/TextLayout.h"

#include <algorithm>

namespace ts {
namespace {

enum class Kind { word, space, lineBreak };

struct Token {
    uint32_t run;
    int face;
    Kind kind;
    bool breakBefore;  // a line may end before it
    std::string text;
    float width = 0;
};

// Characters written without spaces between words, so a line may break around each one.
bool IsWide(char32_t c) {
    return (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0xA4CF) || (c >= 0xAC00 && c <= 0xD7A3) ||
           (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFF60) ||
           (c >= 0xFFE0 && c <= 0xFFE6) || (c >= 0x20000 && c <= 0x3FFFD);
}

// Punctuation that never starts a line: it stays with the character before it.
bool ClosesPhrase(char32_t c) {
    static constexpr char32_t kClosers[] = {U'，', U'。', U'、', U'！', U'？', U'；', U'：', U'）', U'」',
                                            U'』', U'》', U'〉', U'】', U'…',  U',',  U'.',  U'!',  U'?'};
    return std::find(std::begin(kClosers), std::end(kClosers), c) != std::end(kClosers);
}

void Tokenize(std::span<const TextRun> runs, TextMetrics& metrics, std::vector<Token>& tokens) {
    bool lastWide = false;
    for (uint32_t r = 0; r < runs.size(); ++r) {
        const std::string& text = runs[r].text;
        for (size_t at = 0; at < text.size();) {
            const size_t start = at;
            const char32_t c = NextCodePoint(text, at);
            const std::string_view bytes(text.data() + start, at - start);
            // Dropped, so "\r\n" makes one line break, not two.
            if (c == '\r') continue;
            if (c == '\n') {
                tokens.push_back({r, 0, Kind::lineBreak, true, {}});
                lastWide = false;
                continue;
            }
            const int face = metrics.FaceFor(c, runs[r]);
            const Kind kind = c == ' ' || c == '\t' ? Kind::space : Kind::word;
            const bool wide = IsWide(c);
            Token* last = tokens.empty() ? nullptr : &tokens.back();
            // Wide characters each get a token of their own, since a line may break on either side
            // of them; other text grows the last token until its run, face or kind changes.
            const bool joins = last && last->kind == kind && last->run == r && last->face == face &&
                               (kind == Kind::space || (!wide && !lastWide));
            if (joins) {
                last->text += bytes;
            } else {
                const bool afterWord = last && last->kind == Kind::word;
                // A change of run or face inside a word makes a new token but no place to break.
                // Between "中" and "A" a line may break; between "中" and "。" it may not.
                const bool glued = afterWord && ((!wide && !lastWide) || ClosesPhrase(c));
                tokens.push_back({r, face, kind, !glued, std::string(bytes)});
            }
            lastWide = wide;
        }
    }
    for (Token& t : tokens)
        if (t.kind != Kind::lineBreak) t.width = metrics.Width(t.text, t.face, runs[t.run]);
}

struct Line {
    size_t first = 0, count = 0;  // into the line's token list
    float width = 0;
};

}  // namespace

// Reads one UTF-8 character and moves `at` past it; `at` must be inside `s`. Bytes C3 A9 give 3
// from the first, then (3 << 6) | 0x29 = 0xE9. A malformed or cut-off sequence yields U+FFFD and
// moves on by one byte, so callers' loops always advance.
char32_t NextCodePoint(std::string_view s, size_t& at) {
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(s[i]); };
    const unsigned char b = byte(at);
    const int extra = b < 0x80 ? 0 : (b >> 5) == 0x6 ? 1 : (b >> 4) == 0xE ? 2 : (b >> 3) == 0x1E ? 3 : -1;
    if (extra == 0) {
        ++at;
        return b;
    }
    if (extra < 0 || at + size_t(extra) >= s.size()) {
        ++at;
        return U'\uFFFD';
    }
    char32_t c = b & (0x3F >> extra);
    for (int i = 1; i <= extra; ++i) {
        if ((byte(at + size_t(i)) & 0xC0) != 0x80) {
            ++at;
            return U'\uFFFD';
        }
        c = (c << 6) | (byte(at + size_t(i)) & 0x3F);
    }
    at += size_t(extra) + 1;
    return c;
}

void LayOutText(std::span<const TextRun> runs, float boxWidth, float boxHeight, TextAnchor alignment,
                TextMetrics& metrics, TextLayout& out) {
    out = {};
    std::vector<Token> tokens;
    Tokenize(runs, metrics, tokens);

    // Greedy line filling over clusters: words with no break opportunity between them.
    std::vector<size_t> placed;  // token indices, line after line
    // One line exists from the start, so empty text in a run still gets a line's height.
    std::vector<Line> lines(1);
    // Spaces wait here until a word follows on the same line; those before a wrap, a line break or
    // the end are dropped and do not shift centred or right-aligned text.
    std::vector<size_t> spaces;
    float spaceWidth = 0;
    for (size_t i = 0; i < tokens.size();) {
        const Token& t = tokens[i];
        if (t.kind != Kind::word) {
            if (t.kind == Kind::lineBreak) {
                lines.push_back({placed.size(), 0, 0});
                spaces.clear();
                spaceWidth = 0;
            } else {
                spaces.push_back(i);
                spaceWidth += t.width;
            }
            ++i;
            continue;
        }
        size_t end = i + 1;
        float clusterWidth = t.width;
        for (; end < tokens.size() && tokens[end].kind == Kind::word && !tokens[end].breakBefore; ++end)
            clusterWidth += tokens[end].width;
        Line& line = lines.back();
        // With a box of 100, a line of 60 and a space of 5, a cluster of 35 fits and one of 36
        // wraps; 0.01 absorbs float rounding. A cluster too wide for the box stays whole on a line
        // of its own, with no empty line added before it.
        if (line.count > 0 && line.width + spaceWidth + clusterWidth > boxWidth + 0.01f) {
            lines.push_back({placed.size(), 0, 0});
        } else {
            for (size_t s : spaces) placed.push_back(s);
            line.count += spaces.size();
            line.width += spaceWidth;
        }
        spaces.clear();
        spaceWidth = 0;
        for (size_t k = i; k < end; ++k) placed.push_back(k);
        // Taken from lines.back() again: after a wrap `line` is the previous line, and push_back
        // may have moved it.
        lines.back().count += end - i;
        lines.back().width += clusterWidth;
        i = end;
    }

    const int a = int(alignment);
    // Alignment 5, for example, gives column 2 and row 1: right, middle.
    const int column = a % 3, row = a / 3;  // TextAnchor lists upper, middle, lower rows of left, centre, right
    std::vector<float> ascents, heights;
    uint32_t lastRun = 0;
    for (const Line& line : lines) {
        float ascent = 0, height = 0;
        for (size_t k = 0; k < line.count; ++k) {
            const Token& t = tokens[placed[line.first + k]];
            // The tallest ascent sets the line's baseline, so small and large text on one line
            // stand on it together.
            ascent = std::max(ascent, metrics.Ascent(t.face, runs[t.run]));
            height = std::max(height, metrics.LineHeight(t.face, runs[t.run]));
            lastRun = t.run;
        }
        if (line.count == 0 && !runs.empty()) {  // an empty line is as high as the text around it
            ascent = metrics.Ascent(0, runs[lastRun]);
            height = metrics.LineHeight(0, runs[lastRun]);
        }
        ascents.push_back(ascent);
        heights.push_back(height);
        out.height += height;
        out.width = std::max(out.width, line.width);
    }
    // Text 40 high in a box of 100 starts at 0, 30 or 60. Text higher than the box gives a
    // negative top in the middle and lower rows, and runs out of it.
    float top = row == 0 ? 0 : row == 1 ? (boxHeight - out.height) / 2 : boxHeight - out.height;
    for (size_t l = 0; l < lines.size(); ++l) {
        const Line& line = lines[l];
        float x = column == 0 ? 0 : column == 1 ? (boxWidth - line.width) / 2 : boxWidth - line.width;
        const float baseline = top + ascents[l];
        for (size_t k = 0; k < line.count; ++k) {
            const Token& t = tokens[placed[line.first + k]];
            TextPiece* last = out.pieces.empty() ? nullptr : &out.pieces.back();
            // Neighbours of one run and face become one piece, drawn in one go. `k > 0` keeps
            // pieces from joining across lines and also guarantees that `last` is not null.
            if (k > 0 && last->run == t.run && last->face == t.face)
                last->text += t.text;
            else
                out.pieces.push_back({t.run, t.face, t.text, x, baseline});
            x += t.width;
        }
        top += heights[l];
    }
}

}  // namespace ts
