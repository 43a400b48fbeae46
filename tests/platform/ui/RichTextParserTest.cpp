/*
 * Checks how marked-up text is cut into styled runs: known tags change the style and vanish, and
 * anything that is not a valid tag stays in the text as written.
 */
#include <gtest/gtest.h>

#include "ui/RichTextParser.h"

namespace ts::test {
namespace {

struct Case {
    const char* text;
    std::vector<std::string> runs;  // each run's text
};

// Parses with a white base style of size 10, against which the relative sizes and restored colours
// below are measured.
std::vector<TextRun> Parse(std::string_view text) {
    TextRun base;
    base.color = {1, 1, 1, 1};
    base.size = 10;
    std::vector<TextRun> out;
    ParseRichText(text, base, out);
    return out;
}

TEST(RichText, SplitsAtTagsAndKeepsWhatIsNoTag) {
    // A new run starts where the style changes, not at every tag: the two red pieces join into
    // "rr", and an empty pair of tags gives no run. An unclosed tag lasts to the end.
    const Case cases[] = {
        {"plain", {"plain"}},
        {"a<b>b</b>c", {"a", "b", "c"}},
        {"<i><b>both</b></i> none", {"both", " none"}},
        {"x <unknown>y</unknown>", {"x <unknown>y</unknown>"}},
        {"stray </b> close", {"stray </b> close"}},
        {"<color=nope>x</color>", {"<color=nope>x</color>"}},
        {"<size=-2>x", {"<size=-2>x"}},
        {"open <b>to the end", {"open ", "to the end"}},
        {"1 < 2 > 0", {"1 < 2 > 0"}},
        {"<b></b>", {}},
        {"<color=red>r</color><color=red>r</color>", {"rr"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::vector<std::string> got;
        for (const TextRun& r : Parse(c.text)) got.push_back(r.text);
        EXPECT_EQ(got, c.runs);
    }
}

TEST(RichText, StylesNest) {
    // Closing a tag returns to the enclosing style, so the second "g" is green again. 150% of the
    // base 10 gives 15, while a bare 4 is absolute.
    auto runs = Parse("<color=#00ff00><size=150%>g<color=blue>b</color>g</size></color><size=4>s</size>");
    ASSERT_EQ(runs.size(), 4u);
    EXPECT_EQ(runs[0].color, (Color{0, 1, 0, 1}));
    EXPECT_FLOAT_EQ(runs[0].size, 15);
    EXPECT_EQ(runs[1].color, (Color{0, 0, 1, 1}));
    EXPECT_FLOAT_EQ(runs[1].size, 15);
    EXPECT_EQ(runs[2].color, (Color{0, 1, 0, 1}));
    EXPECT_FLOAT_EQ(runs[3].size, 4);
    EXPECT_EQ(runs[3].color, (Color{1, 1, 1, 1}));
}

}  // namespace
}  // namespace ts::test
