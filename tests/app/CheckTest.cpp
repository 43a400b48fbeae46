// `toystage check`: every problem of a broken stage reported at once, and the exit status; a
// run reports its stage's problems the same way.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "authoring/Check.h"
#include "MediaFiles.h"
#include "Program.h"
#include "host/Run.h"
#include "platform/content/BrokenStages.h"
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

// Gives the four messages that both the check and the run must print for kBroken. `dir` has to be
// spelled as it was passed to the program, since each line begins with that path. The callers
// expect 5 errors in total, so one problem is covered by the count alone.
std::vector<std::string> BrokenLines(const std::string& dir) {
    const std::string stage = dir + "/stage.json: /objects/0 \"Box\"/components/";
    return {stage + "0 SpriteRenderer/sprite: sprite 'Image/missing' not found",
            stage + "0 SpriteRenderer/colour: 'SpriteRenderer' has no field named 'colour' (did you mean 'color'?)",
            stage + "1 Button/onClick/0/target: reference 'Nowhere' resolves to nothing",
            dir + "/Image/broken.png: cannot be decoded"};
}

TEST(Check, ReportsEveryProblemOfABrokenStageAndFails) {
    TempFolder dir;
    dir.Write("stage.json", kBroken);
    // Text under a picture's name: the file is found and then fails to decode, unlike
    // 'Image/missing', for which there is no file at all.
    dir.Write("Image/broken.png", "not a picture");
    test::ProgramRun run = RunProgram({"check", dir.path().string()});
    EXPECT_EQ(run.status, 1) << run.output;
    // Each line is searched for by itself, so the order in which the problems are printed is not
    // tested here.
    for (const std::string& line : BrokenLines(dir.path().string()))
        EXPECT_NE(run.output.find(line), std::string::npos) << line << "\nin:\n" << run.output;
    EXPECT_NE(run.output.find("5 errors, 0 warnings"), std::string::npos) << run.output;
}

// The same stage that makes `check` exit with 1 leaves a run at status 0: a run reports the
// problems and goes on. Its count line also ends with the stage folder.
TEST(Check, ARunShowsTheSameLinesAndACount) {
    TempFolder dir;
    dir.Write("stage.json", kBroken);
    dir.Write("Image/broken.png", "not a picture");
    test::ProgramRun run = RunProgram({"--headless", "--seconds", "0.1", dir.path().string()});
    EXPECT_EQ(run.status, 0) << run.output;
    for (const std::string& line : BrokenLines(dir.path().string()))
        EXPECT_NE(run.output.find(line), std::string::npos) << line << "\nin:\n" << run.output;
    EXPECT_NE(run.output.find("5 errors, 0 warnings in " + dir.path().string()), std::string::npos) << run.output;
}

TEST(Check, JsonListsEachProblemWithItsPointerAndPlace) {
    TempFolder dir;
    dir.Write("stage.json", kBroken);
    dir.Write("Image/broken.png", "not a picture");
    test::ProgramRun run = RunProgram({"check", "--json", dir.path().string()});
    EXPECT_EQ(run.status, 1) << run.output;
    // With exceptions off, bad JSON gives a discarded value, which is not an array, so the next
    // assertion fails and shows the output. The whole output is parsed: a stray log line among it
    // would fail the test.
    const nlohmann::json list = nlohmann::json::parse(run.output, nullptr, false);
    ASSERT_TRUE(list.is_array()) << run.output;
    // Must stop the test on a mismatch, because indexing a const array past its end is undefined.
    ASSERT_EQ(list.size(), 5u) << run.output;
    EXPECT_EQ(list[0]["file"], (dir.path() / "stage.json").string());
    bool sawColour = false;
    for (const auto& p : list) {
        EXPECT_EQ(p["level"], "error");
        // The pointer holds only keys and indices; the place is the same path with the object's
        // name and the component's type put in after their indices.
        if (p["pointer"] == "/objects/0/components/0/colour") {
            sawColour = true;
            EXPECT_EQ(p["place"], "/objects/0 \"Box\"/components/0 SpriteRenderer/colour");
            EXPECT_EQ(p["message"], "'SpriteRenderer' has no field named 'colour' (did you mean 'color'?)");
        }
    }
    // Without this the loop would pass even if no entry had the expected pointer.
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

// An asset path one slip away from a file or folder that is there names it; a path near
// nothing, or whose mended form still finds nothing, names nothing.
TEST(Check, AnAssetPathNearOneThatIsThereSaysWhichItMeant) {
    TempFolder dir;
    test::WritePng(dir.path() / "Image/Card/dot.png", 8, 8, Color{1, 1, 1, 1});
    // An empty file is enough: the suggestion is expected from the path, whatever the file holds.
    dir.Write("Audio/Card/trans.wav", "");
    // The slips are in a folder ('Cards' for 'Card'), in a file name ('tran' for 'trans'), and in
    // a folder whose mended path, 'Image/Card/elsewhere', still finds no file.
    dir.Write("stage.json", R"({ "objects": [{ "name": "Box", "components": [
        {"type": "SpriteRenderer", "sprite": "Image/Cards/dot"},
        {"type": "AudioSource", "clip": "Audio/Card/tran"},
        {"type": "SpriteRenderer", "sprite": "Image/Cards/elsewhere"}] }] })");
    test::ProgramRun run = RunProgram({"check", dir.path().string()});
    EXPECT_EQ(run.status, 1) << run.output;
    // The newline ending the third text proves that no suggestion follows it.
    for (const char* line : {"sprite 'Image/Cards/dot' not found (did you mean 'Image/Card/dot'?)",
                             "audio clip 'Audio/Card/tran' not found (did you mean 'Audio/Card/trans'?)",
                             "sprite 'Image/Cards/elsewhere' not found\n"})
        EXPECT_NE(run.output.find(line), std::string::npos) << line << "\n" << run.output;
}

// A place names what it passes, and the JSON pointer comes back out of it, names with quotes,
// slashes and spaces among them.
TEST(Check, APlaceGivesBackItsPointer) {
    // The quoted name holds an escaped quote, a slash and a colon with a space, the very marks
    // that part steps and message outside quotes. Dropping the name and 'CyberCard' leaves
    // /templates/2/components/1/x~1y/0, where ~1, JSON Pointer's escape for a slash, stays
    // escaped.
    const std::string line = R"(stage.json: /templates/2 "a \"b\": c/d"/components/1 CyberCard/x~1y/0: bad)";
    const std::vector<Problem> problems = ProblemsOf({LogEntry{LogLevel::warning, line, {}, {}}});
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_EQ(problems[0].file, "stage.json");
    EXPECT_EQ(problems[0].pointer, "/templates/2/components/1/x~1y/0");
    EXPECT_EQ(problems[0].place, R"(/templates/2 "a \"b\": c/d"/components/1 CyberCard/x~1y/0)");
    EXPECT_EQ(problems[0].message, "bad");
    // Joining the parts again puts the level between place and message, which the logged line did
    // not have.
    EXPECT_EQ(ProblemLine(problems[0]),
              R"(stage.json: /templates/2 "a \"b\": c/d"/components/1 CyberCard/x~1y/0: warning: bad)");
}

// Every broken file of the stage loader's table says the same through check as through a run.
TEST(Check, EveryBrokenFileSaysTheSameThroughCheckAsThroughARun) {
    for (const test::Broken& b : test::BrokenStages()) {
        SCOPED_TRACE(b.name);
        TempFolder dir;
        dir.Write("stage.json", b.text);
        Options o;
        o.stageDir = dir.path().string();
        o.headless = true;
        o.seconds = 0;
        std::vector<Problem> checked;
        std::string error;
        ASSERT_TRUE(CheckStage(o, checked, error)) << error;
        // Guards the checked[0] below; only that first problem is compared with the table's
        // message.
        ASSERT_FALSE(checked.empty());
        EXPECT_NE(ProblemLine(checked[0]).find(b.message), std::string::npos) << ProblemLine(checked[0]);

        // Capturing starts after CheckStage, so the text compared below comes from opening the
        // host alone.
        testing::internal::CaptureStderr();
        int status = 0;
        { Host::Open(o, status); }
        const std::string ran = testing::internal::GetCapturedStderr();
        std::string lines;
        for (const Problem& p : checked) lines += ProblemLine(p) + "\n";
        // The lines are joined into one block with the count right behind, so the run must print
        // the same problems in the same order with nothing in between.
        EXPECT_NE(ran.find(lines + ProblemCount(checked) + " in " + o.stageDir), std::string::npos) << ran;
    }
}

}  // namespace
}  // namespace ts
