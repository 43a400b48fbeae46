// `toystage check`: every problem of a broken stage reported at once, and the exit status.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "Program.h"
#include "platform/content/TempFolder.h"

namespace ts {
namespace {

using test::RunProgram;
using test::TempFolder;

// One of each kind of mistake: an unknown field, a reference to nothing, a missing picture and
// a picture that is not one.
constexpr const char* kBroken = R"({ "objects": [
    { "name": "Box", "components": [
        {"type": "SpriteRenderer", "sprite": "Image/missing", "colour": "#ff0000"},
        {"type": "Button", "onClick": [{"target": "Nowhere", "op": "Click"}]} ] },
    { "name": "Bad", "components": [{"type": "SpriteRenderer", "sprite": "Image/broken"}] } ] })";

TEST(Check, ReportsEveryProblemOfABrokenStageAndFails) {
    TempFolder dir;
    dir.Write("stage.json", kBroken);
    dir.Write("Image/broken.png", "not a picture");
    test::ProgramRun run = RunProgram({"check", dir.path().string()});
    EXPECT_EQ(run.status, 1) << run.output;
    const std::string stage = (dir.path() / "stage.json").string();
    for (const std::string& line :
         {stage + ": /objects/0/components/0/sprite: sprite 'Image/missing' not found",
          stage + ": /objects/0/components/0/colour: 'SpriteRenderer' has no field named 'colour' (did you mean 'color'?)",
          stage + ": /objects/0/components/1/onClick/0/target: reference 'Nowhere' resolves to nothing",
          (dir.path() / "Image/broken.png").string() + ": cannot be decoded"})
        EXPECT_NE(run.output.find(line), std::string::npos) << line << "\nin:\n" << run.output;
    EXPECT_NE(run.output.find("5 errors, 0 warnings"), std::string::npos) << run.output;
}

TEST(Check, JsonListsEachProblemWithItsPlace) {
    TempFolder dir;
    dir.Write("stage.json", kBroken);
    dir.Write("Image/broken.png", "not a picture");
    test::ProgramRun run = RunProgram({"check", "--json", dir.path().string()});
    EXPECT_EQ(run.status, 1) << run.output;
    const nlohmann::json list = nlohmann::json::parse(run.output, nullptr, false);
    ASSERT_TRUE(list.is_array()) << run.output;
    ASSERT_EQ(list.size(), 5u) << run.output;
    EXPECT_EQ(list[0]["file"], (dir.path() / "stage.json").string());
    bool sawColour = false;
    for (const auto& p : list) {
        EXPECT_EQ(p["level"], "error");
        if (p["pointer"] == "/objects/0/components/0/colour") sawColour = true;
    }
    EXPECT_TRUE(sawColour) << run.output;
}

TEST(Check, ACleanStagePassesAndAMissingOneFails) {
    TempFolder dir;
    dir.Write("stage.json", R"({ "objects": [{ "name": "Box" }] })");
    test::ProgramRun clean = RunProgram({"check", "--strict", dir.path().string()});
    EXPECT_EQ(clean.status, 0) << clean.output;
    EXPECT_NE(clean.output.find("0 errors, 0 warnings"), std::string::npos) << clean.output;
    test::ProgramRun missing = RunProgram({"check", (dir.path() / "nowhere").string()});
    EXPECT_EQ(missing.status, 1) << missing.output;
    EXPECT_NE(missing.output.find("cannot be read"), std::string::npos) << missing.output;
}

}  // namespace
}  // namespace ts
