// Laying out text runs: breaks at spaces and between Chinese characters, alignment in the box.
#include <gtest/gtest.h>

#include "backends/sdl/TextLayout.h"

namespace ts {
namespace {

// Every character 10 pixels wide per 10 pixels of size; characters at or above U+3000 come
// from the fallback face. Ascent 8, line height 12, per 10 pixels of size.
class FixedMetrics : public TextMetrics {
public:
    // Checks LayOutText with made-up metrics, so that each expected position can be worked out by
    // hand and no font is needed. A test makes runs, lays them out in a box, and reads the
    // resulting pieces, which carry their text, face, x and baseline. Lines joins pieces back into
    // lines for the tests about breaking. The last test calls NextCodePoint directly, the same
    // function the metrics use to step through text.
    int FaceFor(char32_t c, const TextRun&) override { return c >= 0x3000 ? 1 : 0; }
    float Width(std::string_view s, int, const TextRun& run) override {
        float n = 0;
        // NextCodePoint moves `at` itself, so the loop counts characters and not bytes: 变 takes
        // three bytes but is 10 wide at size 10.
        for (size_t at = 0; at < s.size();) {
            NextCodePoint(s, at);
            ++n;
        }
        return n * run.size;
    }
    float Ascent(int, const TextRun& run) override { return 0.8f * run.size; }
    float LineHeight(int, const TextRun& run) override { return 1.2f * run.size; }
};

TextRun MakeRun(std::string text, float size = 10) {
    TextRun r;
    r.text = std::move(text);
    r.size = size;
    return r;
}

std::vector<std::string> Lines(const TextLayout& layout) {
    std::vector<std::string> lines;
    // No line here has a baseline of -1, as the ascent puts the first one below the top, so the
    // first piece opens a line. Pieces must come line by line, and an empty line does not show up
    // in the result.
    float baseline = -1;
    for (const TextPiece& p : layout.pieces) {
        if (p.baseline != baseline) lines.emplace_back();
        baseline = p.baseline;
        lines.back() += p.text;
    }
    return lines;
}

TEST(TextLayout, BreaksWhereTheNextWordWouldPassTheWidth) {
    struct Case {
        std::string text;
        float width;
        std::vector<std::string> lines;
    };
    // At width 75, "one two" takes 70 and fits, while " three" would bring it to 130; the space at
    // the break is dropped. In the comma case 变身 would just fill 20, but the comma would then
    // start the next line, so 身 moves down with it.
    const Case cases[] = {
        {"one two three", 200, {"one two three"}},
        {"one two three", 75, {"one two", "three"}},
        {"one two three", 30, {"one", "two", "three"}},
        {"a\nb\n\nc", 200, {"a", "b", "c"}},         // the empty line has no piece but takes its height
        {"unbreakable", 30, {"unbreakable"}},        // a word wider than the box stays whole
        {"变身完成了", 30, {"变身完", "成了"}},      // Chinese breaks between characters
        {"变身，完成", 20, {"变", "身，", "完成"}},  // a comma never starts a line
    };
    FixedMetrics metrics;
    for (const Case& c : cases) {
        TextRun run = MakeRun(c.text);
        TextLayout layout;
        LayOutText({&run, 1}, c.width, 100, TextAnchor::UpperLeft, metrics, layout);
        EXPECT_EQ(Lines(layout), c.lines) << c.text << " in " << c.width;
    }
}

TEST(TextLayout, RunsOfOneWordStayTogetherAndTakeTheirOwnSizes) {
    FixedMetrics metrics;
    // "He" is 20 wide and "llo" 60, so the word is 80 in a box of 60 and still must not break
    // where the runs meet.
    std::vector<TextRun> runs = {MakeRun("He"), MakeRun("llo", 20), MakeRun(" world")};
    TextLayout layout;
    LayOutText(runs, 60, 100, TextAnchor::UpperLeft, metrics, layout);
    ASSERT_EQ(Lines(layout), (std::vector<std::string>{"Hello", "world"}));
    EXPECT_FLOAT_EQ(layout.pieces[0].baseline, 16);  // the line's tallest run sets its baseline
    EXPECT_FLOAT_EQ(layout.pieces[1].x, 20);
    // The first line is 1.2 * 20 = 24 high; the second holds only size 10 and adds its ascent of
    // 8.
    EXPECT_FLOAT_EQ(layout.pieces[2].baseline, 24 + 8);
    EXPECT_FLOAT_EQ(layout.height, 24 + 12);
}

TEST(TextLayout, AlignsLinesInTheBox) {
    struct Case {
        TextAnchor anchor;
        float x, baseline;
    };
    // The text is 30 wide and 12 high in a box of 100 by 100. That leaves 70 across and 88 down,
    // halved to 35 and 44 for the centre; the baseline lies 8 below the line's top.
    const Case cases[] = {
        {TextAnchor::UpperLeft, 0, 8},
        {TextAnchor::MiddleCenter, 35, 44 + 8},
        {TextAnchor::LowerRight, 70, 88 + 8},
        {TextAnchor::UpperCenter, 35, 8},
    };
    FixedMetrics metrics;
    TextRun run = MakeRun("abc");
    for (const Case& c : cases) {
        TextLayout layout;
        LayOutText({&run, 1}, 100, 100, c.anchor, metrics, layout);
        ASSERT_EQ(layout.pieces.size(), 1u);
        EXPECT_FLOAT_EQ(layout.pieces[0].x, c.x) << int(c.anchor);
        EXPECT_FLOAT_EQ(layout.pieces[0].baseline, c.baseline) << int(c.anchor);
    }
}

TEST(TextLayout, FallbackCharactersGoToTheirOwnPieces) {
    FixedMetrics metrics;
    TextRun run = MakeRun("Go 变身!");
    TextLayout layout;
    LayOutText({&run, 1}, 500, 100, TextAnchor::UpperLeft, metrics, layout);
    ASSERT_EQ(layout.pieces.size(), 3u);
    EXPECT_EQ(layout.pieces[0].text, "Go ");
    EXPECT_EQ(layout.pieces[1].face, 1);
    EXPECT_EQ(layout.pieces[1].text, "变身");
    // Five characters of 10 come before the "!", counted across both faces.
    EXPECT_FLOAT_EQ(layout.pieces[2].x, 50);
}

TEST(TextLayout, MalformedUtf8CountsAsReplacementCharacters) {
    // The literal is split because a hex escape takes every hex digit that follows, and the "b"
    // would be read as part of \x8F.
    const std::string text =
        "a\xE5\x8F"
        "b\xFF";
    std::vector<char32_t> seen;
    for (size_t at = 0; at < text.size();) seen.push_back(NextCodePoint(text, at));
    // E5 announces three bytes but "b" cannot continue it, so E5 and 8F each give one replacement
    // and "b" is still read as itself. FF is never valid in UTF-8.
    EXPECT_EQ(seen, (std::vector<char32_t>{U'a', U'\uFFFD', U'\uFFFD', U'b', U'\uFFFD'}));
}

}  // namespace
}  // namespace ts
