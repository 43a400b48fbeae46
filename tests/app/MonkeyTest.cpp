// The monkey: random actions over a stage, then checks that the stage settled. Each check is
// shown to fail on a small stage made to break it, with a script written that replays the run.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "MediaFiles.h"
#include "Program.h"
#include "platform/content/TempFolder.h"

namespace ts {
namespace {

using test::RunProgram;
using test::TempFolder;

// A camera and one button the monkey will find; `onClick` is what the button does.
std::string OneButton(const std::string& onClick, const std::string& more = "") {
    // `onClick` fills the button's list of calls and may be empty. `more` lands after the Canvas
    // in the list of objects, so it has to begin with a comma. The shake's goal is very far and
    // its time very long, so once Card1Move has fired, the camera is still under way when the
    // checks run.
    return R"({ "objects": [
      { "name": "Main Camera", "position": [0, 0, -10],
        "components": [{"type": "Camera"}, {"type": "CameraShake", "Card1Pos": [10000, 0, -10], "Card1time": 10000}] },
      { "name": "Canvas", "rect": {}, "components": [{"type": "Canvas"}, {"type": "GraphicRaycaster"}],
        "children": [{ "name": "Go", "rect": {"sizeDelta": [200, 100]},
                       "components": [{"type": "Image"}, {"type": "Button", "onClick": [)" +
           onClick + "]}] }] }" + more + "] }";
}

// A file that is not there reads as empty text, which then fails the search for the replay's
// heading.
std::string Read(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(Monkey, EachCheckFailsOnAStageThatBreaksItAndTheScriptReplaysTheRun) {
    struct Case {
        const char* name;
        std::string stage;
        const char* expect;  // monkey.expect, or empty
        const char* says;
    };
    // A null `says` marks a stage that must settle. Calm only shows a button that is shown
    // already, so nothing changes. The last two cases share a stage and an expectation that fails,
    // as the size is 5, but ExpectationLetGo's `unless` holds and lets it pass.
    const Case cases[] = {
        {"Calm", OneButton(R"({"target": "Canvas/Go", "op": "SetActive", "arg": true})"), "", nullptr},
        {"CycleOfBindings", OneButton(R"({"target": "Canvas/Go:Button", "op": "Click"})"), "",
         "an error was logged: the hook calling Click on 'Canvas/Go:Button' fired inside itself"},
        {"InputLeftBlocked", OneButton(R"({"target": "Canvas", "op": "SetActive", "arg": false})"), "",
         "a hit-tester that was on is off or gone"},
        {"ShakeThatNeverRests", OneButton(R"({"target": "Main Camera:CameraShake", "op": "Card1Move"})"), "",
         "the main camera is moving"},
        {"VideoThatNeverEnds",
         OneButton(R"({"target": "Screen", "op": "Play"})",
                   R"(, { "name": "Screen", "components": [{"type": "VideoPlayer", "clip": "Video/loop", "loop": true}] })"),
         "", "the video of 'Screen:VideoPlayer' is still playing"},
        {"StageExpectation", OneButton(R"({"target": "Canvas/Go", "op": "SetActive", "arg": true})"),
         "expect Camera.orthographicSize != 5\n", "monkey.expect:1: expect Camera.orthographicSize != 5: the value is 5"},
        {"ExpectationLetGo", OneButton(R"({"target": "Canvas/Go", "op": "SetActive", "arg": true})"),
         "expect Camera.orthographicSize != 5 unless Camera.orthographicSize == 5\n", nullptr},
    };
    // Summed over all the failing cases and checked after the loop, so no single run has to
    // contain a back action.
    size_t backs = 0;
    for (const Case& c : cases) {
        TempFolder dir;
        dir.Write("stage/stage.json", c.stage);
        if (*c.expect) dir.Write("stage/monkey.expect", c.expect);
        test::MediaSpec video;
        // Half a second at 12 fps. Each case gets the clip, though only VideoThatNeverEnds plays
        // it.
        video.frames = 6;
        ASSERT_EQ(test::WriteMedia(dir.path() / "stage/Video/loop.webm", video), "");
        const std::string replay = (dir.path() / "replay.road").string();
        // The fixed seed and size let the replay further down ask for the same run.
        test::ProgramRun run = RunProgram({"--headless", "--size", "320x180", "--monkey", "40", "--seed", "3",
                                           "--monkey-out", replay, (dir.path() / "stage").string()});
        // A settled stage leaves no replay behind, so the file's absence is part of the result.
        if (!c.says) {
            EXPECT_EQ(run.status, 0) << c.name << "\n" << run.output;
            EXPECT_NE(run.output.find("the monkey played 40 actions and the stage settled"), std::string::npos)
                << run.output;
            EXPECT_FALSE(std::filesystem::exists(replay)) << c.name;
            continue;
        }
        EXPECT_EQ(run.status, 3) << c.name << "\n" << run.output;
        EXPECT_NE(run.output.find(c.says), std::string::npos) << c.name << "\n" << run.output;
        const std::string script = Read(replay);
        ASSERT_NE(script.find("# Replay: toystage --headless --seed 3 --size 320x180 --script"), std::string::npos)
            << script;
        // The search goes on one character after a match, not after its end, because two back
        // steps in a row share a newline: in "\nback\nback\n" the matches are at 0 and 5.
        for (size_t at = script.find("\nback\n"); at != std::string::npos; at = script.find("\nback\n", at + 1)) ++backs;
        // The written steps play the same run (a fault of several lines stays a comment): for a
        // logged error, the same error comes again.
        test::ProgramRun again = RunProgram(
            {"--headless", "--seed", "3", "--size", "320x180", "--script", replay, (dir.path() / "stage").string()});
        // The status is 0 although the first run failed: without --monkey the script's steps are
        // played, but the stage is not checked for having settled.
        EXPECT_EQ(again.status, 0) << c.name << "\n" << again.output;
        if (std::string(c.name) == "CycleOfBindings") {
            EXPECT_NE(again.output.find("fired inside itself"), std::string::npos) << again.output;
        }
    }
    EXPECT_GT(backs, 0u) << "back actions are played and written too";
}

TEST(Monkey, RefusesWhatItCannotUse) {
    TempFolder dir;
    // The stages are sound and their buttons do nothing, so only the expectation files can be
    // refused.
    dir.Write("bad/stage.json", OneButton(""));
    dir.Write("bad/monkey.expect", "click Canvas/Go\n");
    dir.Write("badUnless/stage.json", OneButton(""));
    dir.Write("badUnless/monkey.expect", "expect Camera.orthographicSize != 5 unless click Canvas/Go\n");
    // The first two are refused for their options alone and name no stage. The other two need the
    // folder, since the message gives the file and its line. All four end with status 2, unlike
    // the 3 of a stage that failed its checks.
    const struct {
        std::vector<std::string> args;
        const char* says;
    } usage[] = {
        {{"--monkey", "0"}, "--monkey needs a number of actions >= 1"},
        {{"--monkey", "5", "--seconds", "3"}, "it takes no --seconds"},
        {{"--headless", "--monkey", "5", (dir.path() / "bad").string()}, "monkey.expect:1: only expect steps belong here"},
        {{"--headless", "--monkey", "5", (dir.path() / "badUnless").string()},
         "monkey.expect:1: expected 'expect FIELD == VALUE unless FIELD == VALUE'"},
    };
    for (const auto& u : usage) {
        test::ProgramRun run = RunProgram(u.args);
        EXPECT_EQ(run.status, 2) << run.output;
        EXPECT_NE(run.output.find(u.says), std::string::npos) << run.output;
    }
}

}  // namespace
}  // namespace ts
