// --watch, headless: a run whose stage files are edited while it plays. Stage time moves by
// exact frames, and the files are looked at on that clock, so when a change is seen does not
// depend on how fast the machine is.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "MediaFiles.h"
#include "authoring/CommandPalette.h"
#include "host/Run.h"
#include "platform/content/TempFolder.h"
#include "render/LineRenderer.h"
#include "runtime/Log.h"

namespace ts {
namespace {

std::string StageWith(const std::string& name) {
    return R"({"objects": [
  {"name": "Main Camera", "components": [{"type": "Camera", "orthographicSize": 5}]},
  {"name": ")" + name + R"(", "components": [{"type": "SpriteRenderer", "sprite": "Image/dot"}]}
]})";
}

class Watching : public ::testing::Test {
protected:
    void SetUp() override { Open(StageWith("First")); }

    void Open(const std::string& stage, bool design = false) {
        Save(stage);
        test::WritePng(tmp.path() / "Image/dot.png", 8, 8, Color{1, 0, 0, 1});
        Options o;
        o.stageDir = tmp.path().string();
        o.headless = true;
        o.watch = true;
        o.design = design;
        o.width = 540;
        o.height = 960;
        int status = 0;
        host = Host::Open(o, status);
        ASSERT_TRUE(host);
        Run(0.1);
    }

    void Save(const std::string& text, const char* file = "stage.json") {
        std::filesystem::create_directories(tmp.path() / "Image");
        std::ofstream(tmp.path() / file, std::ios::binary) << text;
    }
    // Half a second of stage time: the most a change may take to show.
    void Run(double seconds = 0.5) {
        for (int i = 0; i < int(seconds * 60 + 0.5); ++i) ASSERT_TRUE(host->Frame());
    }
    GameObject* Find(const char* path) { return host->stage().Find(path); }
    std::string Overlay() { return host->problems(); }

    test::TempFolder tmp;
    LogCapture log;
    std::unique_ptr<Host> host;
};

TEST_F(Watching, AnEditedStageReloadsWithinHalfASecondAndKeepsPlaying) {
    Ref<GameObject> first(Find("First"));
    ASSERT_TRUE(first);
    Save(StageWith("Second"));
    Run();
    EXPECT_FALSE(first);
    ASSERT_TRUE(Find("Second"));
    EXPECT_TRUE(host->stage().playing());
    EXPECT_TRUE(log.Contains(LogLevel::info, "reloaded"));

    // A picture the stage names counts as much as the stage file.
    Ref<GameObject> second(Find("Second"));
    test::WritePng(tmp.path() / "Image/dot.png", 16, 16, Color{0, 1, 0, 1});
    Run();
    EXPECT_FALSE(second);
    EXPECT_TRUE(Find("Second"));

    // Nothing changed: nothing reloads.
    Ref<GameObject> still(Find("Second"));
    Run(1);
    EXPECT_TRUE(still);
}

TEST_F(Watching, AFileWithErrorsKeepsTheLastGoodStageAndShowsThemUntilFixed) {
    Ref<GameObject> first(Find("First"));
    const struct {
        const char* what;
        std::string text;
        const char* message;
    } broken[] = {
        {"cut short, as a save in progress leaves it", StageWith("Second").substr(0, 60), "stage.json"},
        {"an unknown component type", R"({"objects": [{"name": "X", "components": [{"type": "SpriteRender"}]}]})",
         "did you mean 'SpriteRenderer'?"},
    };
    for (const auto& b : broken) {
        SCOPED_TRACE(b.what);
        Save(b.text);
        Run();
        EXPECT_TRUE(first) << "the last good stage goes on";
        EXPECT_NE(Overlay().find(b.message), std::string::npos) << Overlay();
        EXPECT_NE(Overlay().find("last good stage"), std::string::npos) << Overlay();
        EXPECT_TRUE(log.Contains(LogLevel::error, b.message));
    }
    Save(StageWith("Fixed"));
    Run();
    EXPECT_FALSE(first);
    EXPECT_TRUE(Find("Fixed"));
    EXPECT_EQ(Overlay(), "");
}

TEST_F(Watching, ASaveWrittenInTwoPartsIsLoadedWhole) {
    const std::string whole = StageWith("Second");
    Save(whole.substr(0, whole.size() / 2));
    Run(7.0 / 60);  // the files are looked at every 7 frames: one look sees the first part
    Save(whole);
    Run();
    EXPECT_TRUE(Find("Second"));
    EXPECT_EQ(log.Count(LogLevel::error), 0u) << "the half was never loaded";
}

// A line kept between two points at design time, which redraws it when its settings are edited.
std::string DesignedStage(const char* end, const char* name = "A") {
    return std::string(R"({"objects": [
  {"name": "Main Camera", "components": [{"type": "Camera", "orthographicSize": 5}]},
  {"name": ")") + name + R"(", "position": [1, 2, 0]}, {"name": "B", "position": [-4, 0.5, 0]}, {"name": "C", "position": [0, -3, 0]},
  {"name": "Line", "components": [{"type": "LineRenderer"},
                                  {"type": "LineRendererFollow", "startPoint": ")" + name + R"(", "endPoint": ")" + end + R"("}]}
]})";
}

class WatchingADesign : public Watching {
protected:
    void SetUp() override { Open(DesignedStage("B"), true); }
};

TEST_F(WatchingADesign, AFieldEditGoesToItsComponentInPlaceAndAnyOtherEditRebuildsTheDesign) {
    Ref<GameObject> line(Find("Line"));
    ASSERT_TRUE(line);
    Save(DesignedStage("C"));
    Run();
    ASSERT_TRUE(line) << "the edit was taken in place";
    const LineRenderer* lr = line->GetComponent<LineRenderer>();
    ASSERT_EQ(lr->positionCount(), 2);
    EXPECT_EQ(lr->positions[1], (Vector3{0, -3, 0})) << "its settings-edited call redrew the line";
    EXPECT_TRUE(log.Contains(LogLevel::info, "1 component took the edit in place"));

    Save(DesignedStage("C", "Renamed"));
    Run();
    EXPECT_FALSE(line) << "a renamed object is a rebuild";
    ASSERT_TRUE(Find("Renamed"));
    EXPECT_FALSE(host->stage().playing()) << "still designed";
    const LineRenderer* rebuilt = Find("Line")->GetComponent<LineRenderer>();
    ASSERT_EQ(rebuilt->positionCount(), 2) << "design-time components run again after the rebuild";
    EXPECT_EQ(rebuilt->positions[0], (Vector3{1, 2, 0}));
    EXPECT_TRUE(Find("Command Palette")) << "the palette's button is back at once: a finger has no F2";
}

// The palette over the demo stage on a landscape phone, where its commands fill two pages:
// Page Down turns a whole page and the selection stays among the rows shown; at the end it
// stops on the last command, in view.
TEST(CommandPalette, PageDownTurnsAPageAndKeepsTheSelectionInView) {
    Options o;
    o.stageDir = TOYSTAGE_DEMO_STAGE;
    o.headless = true;
    o.design = true;
    o.width = 960;
    o.height = 540;
    int status = 0;
    std::unique_ptr<Host> host = Host::Open(o, status);
    ASSERT_TRUE(host);
    ASSERT_TRUE(host->Frame());
    CommandPalette& palette = *host->palette();
    palette.Key("F2");
    ASSERT_TRUE(host->Frame());
    const size_t page = palette.page();
    ASSERT_GE(page, 2u);
    auto inView = [&] { return palette.selected() >= palette.first() && palette.selected() < palette.first() + palette.page(); };
    palette.Key("PageDown");
    ASSERT_TRUE(host->Frame());
    EXPECT_GE(palette.first(), page - 1) << "a page on, not a row";
    EXPECT_EQ(palette.selected(), page);
    EXPECT_TRUE(inView());
    for (int i = 0; i < 3; ++i) palette.Key("PageDown");
    ASSERT_TRUE(host->Frame());
    EXPECT_TRUE(inView());
    palette.Key("End");
    const size_t last = palette.selected();
    palette.Key("PageDown");
    ASSERT_TRUE(host->Frame());
    EXPECT_EQ(palette.selected(), last);
    EXPECT_TRUE(inView());
    palette.Key("PageUp");
    ASSERT_TRUE(host->Frame());
    EXPECT_TRUE(inView());
}

}  // namespace
}  // namespace ts
