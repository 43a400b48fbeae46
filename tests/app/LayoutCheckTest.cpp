// `toystage check --layout`: each kind of fault a finger meets named with the control's path and
// its size in dp, what a backdrop hides left alone, and screens no phone has laid out whole.
#include <gtest/gtest.h>

#include <cmath>
#include <tuple>

#include <nlohmann/json.hpp>

#include "Program.h"
#include "authoring/LayoutCheck.h"
#include "platform/content/TempFolder.h"

namespace ts {
namespace {

using test::TempFolder;

// A canvas of 360 x 640 units on a screen of as many pixels, one pixel a dp: units are dp.
std::string StageOf(const std::string& children) {
    // The children are spliced into a JSON array as they are: objects joined by commas, with none
    // at the end.
    return R"({"objects": [{"name": "Canvas", "rect": {}, "components": [
        {"type": "Canvas", "referenceResolution": [360, 640], "unitsPerDp": 1}, {"type": "GraphicRaycaster"}],
        "children": [)" +
           children + "]}]}";
}

std::string Rect(float x, float y, float w, float h) {
    // Both anchors sit on the same corner of the parent, so the position is measured from there
    // and sizeDelta is the whole size, not a change to a stretched one.
    return R"("rect": {"anchorMin": [0, 0], "anchorMax": [0, 0], "anchoredPosition": [)" + std::to_string(x) + ", " +
           std::to_string(y) + R"(], "sizeDelta": [)" + std::to_string(w) + ", " + std::to_string(h) + "]}";
}

std::string Button(const std::string& name, float x, float y, float w, float h, const std::string& image = "") {
    // The extra image text lands inside the Image's object right after its type, so it must begin
    // with a comma, as in the hitMargin case below.
    return R"({"name": ")" + name + R"(", )" + Rect(x, y, w, h) + R"(, "components": [{"type": "Image")" + image +
           R"(}, {"type": "Button"}]})";
}

std::vector<LayoutProblem> ProblemsOf(const std::string& stage, LayoutScreen screen = {360, 640, 1}) {
    TempFolder dir;
    dir.Write("stage.json", stage);
    Options o;
    o.stageDir = dir.path().string();
    o.threads = false;
    std::vector<LayoutProblem> problems;
    std::string error;
    // EXPECT rather than ASSERT, which needs a function returning void; after a failure the caller
    // still gets the list as it stands.
    EXPECT_TRUE(CheckLayout(o, screen, problems, error)) << error;
    return problems;
}

using Found = std::tuple<std::string, std::string, std::string>;  // path, kind, other

struct Case {
    const char* what;
    std::string children;
    std::vector<Found> expected;
};

TEST(LayoutCheck, NamesEachControlAFingerCannotUse) {
    // Takes no presses itself, yet it is expected to count as covering the button under it.
    const std::string caption = R"({"name": "Caption", )" + Rect(120, 300, 200, 50) +
                                R"(, "components": [{"type": "Text", "text": "Hello", "raycastTarget": false}]})";
    // Anchors from 0 to 1 with a zero sizeDelta stretch the panel and its Dim over the whole
    // canvas, so Dim lies over the control outside the panel.
    const std::string panel = R"({"name": "Panel", "active": false,
        "rect": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]}, "children": [
          {"name": "Dim", "rect": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
           "components": [{"type": "Image", "color": "#00000080"}]},
          )" + Button("Close", 100, 100, 60, 60) +
                              "]}";
    // Tiny's 40 dp is under 48. Below and Above are 60 wide and 30 apart, so half of Below is
    // hidden, and only the earlier sibling is at fault. Thin is 10 high, but its margin of 20 on
    // both sides makes 50 to the touch, which passes.
    const Case cases[] = {
        {"a control under 48 dp", Button("Tiny", 100, 100, 40, 40), {{"Canvas/Tiny", "small", ""}}},
        {"one partly off the screen", Button("Edge", 350, 100, 60, 60), {{"Canvas/Edge", "off screen", ""}}},
        {"two overlapping: the one below is covered",
         Button("Below", 100, 100, 60, 60) + "," + Button("Above", 130, 100, 60, 60),
         {{"Canvas/Below", "covered", "Canvas/Above"}}},
        {"a caption drawn over a button",
         Button("Go", 100, 300, 80, 80) + "," + caption,
         {{"Canvas/Go", "covered", "Canvas/Caption"}}},
        {"a thin slider a finger tall to the touch, apart from a button",
         Button("Thin", 180, 400, 200, 10, R"(, "hitMargin": [0, 20])") + "," + Button("Apart", 180, 200, 60, 60),
         {}},
        {"a panel over its backdrop, over a control", Button("Under", 100, 100, 60, 60) + "," + panel, {}},
    };
    for (const Case& c : cases) {
        std::vector<Found> found;
        for (const LayoutProblem& p : ProblemsOf(StageOf(c.children))) {
            found.emplace_back(p.path, p.kind, p.other);
            EXPECT_EQ(p.screen, "360x640") << c.what;
        }
        // Compares the whole list in order, so one fault too many fails as surely as one missing.
        EXPECT_EQ(found, c.expected) << c.what;
    }
}

TEST(LayoutCheck, SaysTheSizeInDpAtTheScreensDensity) {
    const std::string tiny = StageOf(Button("Tiny", 100, 100, 40, 40));
    // Twice the pixels a dp: the canvas keeps a dp a unit, the control stays 40 dp.
    const std::vector<LayoutProblem> dense = ProblemsOf(tiny, {720, 1280, 2});
    ASSERT_EQ(dense.size(), 1u);
    // 40 units are 80 pixels here, and 80 / 2 is 40 dp again.
    EXPECT_NEAR(dense[0].width, 40, 0.01);
    EXPECT_NEAR(dense[0].height, 40, 0.01);
    EXPECT_EQ(LayoutProblemLine(dense[0]), "720x1280: Canvas/Tiny: 40x40 dp, small (under 48 dp)");
}

TEST(LayoutCheck, TheProgramListsThemAsJsonAndFails) {
    TempFolder dir;
    dir.Write("stage.json", StageOf(Button("Tiny", 100, 100, 40, 40)));
    test::ProgramRun run =
        test::RunProgram({"check", "--layout", "--json", "--screens", "360x640@1", dir.path().string()});
    // Faults found give status 1; arguments that cannot be used give 2, below.
    EXPECT_EQ(run.status, 1) << run.output;
    // Other output may come before the list, so parsing starts at the first bracket. With
    // exceptions off, bad JSON gives a discarded value, which the next check reports along with
    // the output.
    const nlohmann::json list = nlohmann::json::parse(run.output.substr(run.output.find('[')), nullptr, false);
    ASSERT_TRUE(list.is_array() && list.size() == 1) << run.output;
    EXPECT_EQ(list[0]["path"], "Canvas/Tiny");
    EXPECT_EQ(list[0]["kind"], "small");
    EXPECT_EQ(list[0]["width"], 40);
    for (const char* bad : {"0x640", "360x640@0", "360x640@x", "360", ""})
        EXPECT_EQ(test::RunProgram({"check", "--layout", "--screens", bad, dir.path().string()}).status, 2) << bad;
    // The screen is well formed, but --screens is refused without --layout.
    EXPECT_EQ(test::RunProgram({"check", "--screens", "360x640", dir.path().string()}).status, 2);
}

TEST(LayoutCheck, TheDemoLaysOutOnScreensNoPhoneHas) {
    for (const LayoutScreen screen : {LayoutScreen{1, 1}, LayoutScreen{8000, 100}}) {
        Options o;
        o.stageDir = TOYSTAGE_DEMO_STAGE;
        o.threads = false;
        std::vector<LayoutProblem> problems;
        std::string error;
        ASSERT_TRUE(CheckLayout(o, screen, problems, error)) << error;
        // A pixel is a square of 360 dp, too small for the panels; a strip 100 high is as tall as
        // a phone held sideways and far wider, and holds them.
        EXPECT_EQ(problems.empty(), screen.width == 8000);
        // A screen of one pixel is where a scale could run to infinity or NaN; sizes must stay
        // finite even there.
        for (const LayoutProblem& p : problems)
            EXPECT_TRUE(std::isfinite(p.width) && std::isfinite(p.height)) << LayoutProblemLine(p);
    }
}

}  // namespace
}  // namespace ts
