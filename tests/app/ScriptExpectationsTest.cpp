// What an input script can expect besides fields: whether an object is shown, and which clips
// the stage's channels started since the last look.
#include <gtest/gtest.h>

#include "MediaFiles.h"
#include "Program.h"
#include "platform/content/TempFolder.h"

namespace ts {
namespace {

// One small stage shared by the script tests, which run the whole program on it and judge the
// result by exit status and output. A script whose expectations hold exits with 0; one that fails
// an expectation exits with 3 and prints the reason. Each run gets its own temporary folder, so no
// run sees another's files.
constexpr const char* kStage = R"({ "objects": [
  { "name": "Main Camera", "position": [0, 0, -10], "components": [{"type": "Camera"}] },
  { "name": "Speaker", "components": [{"type": "AudioSource", "clip": "Audio/tone"}] },
  { "name": "Shown", "children": [{ "name": "Child" }] },
  { "name": "Hidden", "active": false, "children": [{ "name": "Child" }] },
  { "name": "Canvas", "rect": {}, "components": [{"type": "Canvas"}, {"type": "GraphicRaycaster"}],
    "children": [{ "name": "Play", "rect": {"sizeDelta": [200, 100]},
                   "components": [{"type": "Image"}, {"type": "Button", "onClick": [{"target": "Speaker", "op": "Play"}]}] }] }
] })";

// The folder lives until this returns, so the program must have finished by then; the result
// carries only its status and output.
test::ProgramRun RunScript(const std::string& script) {
    test::TempFolder dir;
    dir.Write("stage.json", kStage);
    test::WriteWav(dir.path() / "Audio/tone.wav", 0, 0.2);
    dir.Write("script.txt", script);
    return test::RunProgram(
        {"--headless", "--size", "320x180", "--script", (dir.path() / "script.txt").string(), dir.path().string()});
}

TEST(ScriptExpectations, AnObjectIsShownWhenItAndItsParentsAreActive) {
    test::ProgramRun run = RunScript(
        "wait 0.1\n"
        "expect Shown:active == true\n"
        "expect Shown/Child:active == true\n"
        "expect Hidden:active == false\n"
        "expect Hidden/Child:active == false   # active itself, under a hidden parent\n");
    EXPECT_EQ(run.status, 0) << run.output;

    // A name that is not found fails the expectation with its own message, rather than counting as
    // an inactive object.
    run = RunScript("wait 0.1\nexpect Missing:active == true\n");
    EXPECT_EQ(run.status, 3);
    EXPECT_NE(run.output.find("there is no object Missing"), std::string::npos) << run.output;
}

TEST(ScriptExpectations, HeardListsTheClipsStartedSinceTheLastLook) {
    // Each look at heard empties the list. The first finds nothing, the two clicks then leave two
    // equal entries, since repeats are not merged, and the last look is empty again because
    // nothing started in the 0.5 s before it.
    test::ProgramRun run = RunScript(
        "wait 0.1\n"
        "expect heard == []\n"
        "click Canvas/Play\n"
        "wait 0.1\n"
        "click Canvas/Play\n"
        "wait 0.1\n"
        "expect heard == [\"Audio/tone\", \"Audio/tone\"]\n"
        "wait 0.5\n"
        "expect heard == []\n");
    EXPECT_EQ(run.status, 0) << run.output;

    // The click does start a clip, but a different one from the expected, so the message must show
    // both lists.
    run = RunScript("click Canvas/Play\nwait 0.1\nexpect heard == [\"Audio/start\"]\n");
    EXPECT_EQ(run.status, 3);
    EXPECT_NE(run.output.find(R"(the value is ["Audio/tone"], expected ["Audio/start"])"), std::string::npos)
        << run.output;
}

TEST(ScriptExpectations, ADragEndsWhenItsTimesDoNotAddUpExactlyAndNotEqualIsExpected) {
    // start + duration - start falls short of duration here: the finger must still lift, and
    // the steps after the drag come.
    test::ProgramRun run = RunScript(
        "at 4.0833333333333242\n"
        "drag screen 10 10 to screen 20 20 over 0.44223732000207067\n"
        "expect Shown:active != false\n");
    EXPECT_EQ(run.status, 0) << run.output;

    // The same operator on a value that does match: Shown is active, so expecting anything but
    // true has to fail.
    run = RunScript("wait 0.1\nexpect Shown:active != true\n");
    EXPECT_EQ(run.status, 3);
    EXPECT_NE(run.output.find("the value is true, expected anything but true"), std::string::npos) << run.output;
}

}  // namespace
}  // namespace ts
