// --watch, headless: a run whose stage files are edited while it plays. Stage time moves by
// exact frames, and the files are looked at on that clock, so when a change is seen does not
// depend on how fast the machine is.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "MediaFiles.h"
#include "Run.h"
#include "platform/content/TempFolder.h"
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
    void SetUp() override {
        Save(StageWith("First"));
        test::WritePng(tmp.path() / "Image/dot.png", 8, 8, Color{1, 0, 0, 1});
        Options o;
        o.stageDir = tmp.path().string();
        o.headless = true;
        o.watch = true;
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

}  // namespace
}  // namespace ts
