/*
 * Checks how controller JSON is read: what is reported about bad input, and what is left to play.
 * The first tests hand text straight to the reader and look at the load context's error list and
 * the log. The later ones load a whole stage that names its controller by resource path, so they
 * also cover finding the file and comparing the controller with the components around it. In these
 * cases a fault costs the part that holds it, and the controller is refused when no state can be
 * read.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "anim/Animator.h"
#include "anim/ControllerFile.h"
#include "anim/TriggerLog.h"
#include "backends/null/NullBackend.h"
#include "reflect/LoadContext.h"
#include "support/StageFixture.h"

namespace ts {
namespace {

struct Case {
    const char* json;
    const char* message;  // after "test.controller.json: "
    bool playable;        // something is left to play
};

// Three cases go past a number's limit. 1e400 is too big for a double and fails the parse itself,
// while 1e39 and 3000000000 parse and fail when turned into a float (up to about 3.4e38) and an
// int (up to 2147483647).
TEST(ControllerFile, ProblemsAreReportedWithTheirPlaceAndLeaveThePartOut) {
    // A place is the path of keys and indices down to the fault. A named state shows its name
    // after the index, as in /states/1 "A", and a slash inside a key is written ~1, so the clip
    // "a/b" is /clips/a~1b. The first five cases yield no state at all and so no controller; the
    // others lose one part and keep a state A.
    const Case cases[] = {
        {R"({"states": [})", "/: invalid JSON at line 1, column 13: syntax error", false},
        {R"({"states": [{"name": "A", "speed": 1e400}]})", "/: invalid JSON at line 1, column 36: number overflow",
         false},
        {"[]", "/: expected an object with \"states\", got list", false},
        {"{}", "/: a controller needs \"states\"", false},
        {R"({"states": []})", "/states: a controller needs at least one state", false},
        {R"({"states": [{"clip": "x"}, {"name": "A"}]})", "/states/0: a state needs a \"name\" string", true},
        {R"({"states": [{"name": "A"}, {"name": "A"}]})", "/states/1 \"A\"/name: state 'A' is named twice", true},
        {R"({"states": [{"name": "A", "speed": 2}]})", "/states/0 \"A\"/speed: unknown key", true},
        {R"({"states": [{"name": "A", "clip": "nope"}]})", "/states/0 \"A\"/clip: no clip named 'nope' under \"clips\"",
         true},
        {R"({"states": [{"name": "A", "next": "B"}]})", "/states/0 \"A\"/next: no state named 'B'", true},
        {R"({"states": [{"name": "A"}], "defaultState": "Z"})", "/defaultState: no state named 'Z'", true},
        {R"({"triggers": ["go", "go"], "states": [{"name": "A"}]})", "/triggers/1: trigger 'go' is named twice", true},
        {R"({"states": [{"name": "A"}], "transitions": [{"from": "A", "to": "A", "trigger": "go"}]})",
         "/transitions/0/trigger: trigger 'go' is not among the controller's \"triggers\"", true},
        {R"({"triggers": ["go"], "states": [{"name": "A"}], "transitions": [{"from": "Q", "to": "A", "trigger": "go"}]})",
         "/transitions/0/from: no state named 'Q'", true},
        {R"({"states": [{"name": "A"}], "transitions": [{"from": "*", "trigger": "go"}]})",
         "/transitions/0: a transition needs \"from\" (a state or \"*\" for any), \"to\" and \"trigger\"", true},
        {R"({"states": [{"name": "A"}], "clips": {"c": {"curves": [{"property": "colour", "keys": [[0, 1]]}]}}})",
         "/clips/c/curves/0/property: unknown property 'colour'", true},
        {R"({"states": [{"name": "A"}], "clips": {"c": {"curves": [{"property": "rotation.w", "keys": [[0, 1]]}]}}})",
         "/clips/c/curves/0/property: unknown property 'rotation.w'", true},
        {R"({"states": [{"name": "A"}], "clips": {"c": {"curves": [{"property": "position", "keys": [[0, 3]]}]}}})",
         "/clips/c/curves/0/keys/0/1: expected [x, y] or [x, y, z], got 3", true},
        {R"({"states": [{"name": "A"}], "clips": {"c": {"curves": [{"property": "active", "keys": [[0, 1]]}]}}})",
         "/clips/c/curves/0/keys/0/1: expected true or false, got 1", true},
        {R"({"states": [{"name": "A"}], "clips": {"c": {"curves": [{"property": "alpha", "keys": [[0.5, 1], [0.2, 0]]}]}}})",
         "/clips/c/curves/0/keys/1/0: key times are seconds, 0 or more, in order", true},
        {R"({"states": [{"name": "A"}], "clips": {"c": {"curves": [{"property": "scale", "keys": [[0, 1], [1, [2, 2]]]}]}}})",
         "/clips/c/curves/0/keys/1/1: every key of a curve holds the same number of values", true},
        {R"({"states": [{"name": "A"}], "clips": {"c": {"curves": [{"property": "alpha"}]}}})",
         "/clips/c/curves/0: a curve needs \"keys\": a list of [time, value]", true},
        {R"({"states": [{"name": "A"}], "clips": {"c": {"length": 0.5, "events": [{"time": 1, "op": "X"}]}}})",
         "/clips/c/events/0/time: the event comes after the clip's end", true},
        {R"({"states": [{"name": "A"}], "clips": {"c": {"length": -1}}})",
         "/clips/c/length: a clip's length is 0 seconds or more", true},
        {R"({"states": [{"name": "A"}], "clips": {"c": {"events": [{"time": 0}]}}})",
         "/clips/c/events/0: an event needs an \"op\": the name of an operation", true},
        {R"({"states": [{"name": "A"}], "clips": {"c": {"events": [{"time": 0, "op": "X", "arg": {}}]}}})",
         "/clips/c/events/0/arg: expected a bool, number or string argument, got object", true},
        {R"({"states": [{"name": "A"}], "clips": {"c": {"events": [{"time": 0, "op": "X", "arg": 3000000000}]}}})",
         "/clips/c/events/0/arg: 3000000000 is out of range for an int", true},
        {R"({"states": [{"name": "A"}], "clips": {"c": {"curves": [{"property": "scale", "keys": [[0, 1e39]]}]}}})",
         "/clips/c/curves/0/keys/0/1: 1e+39 is out of range for a float", true},
        {R"({"states": [{"name": "A"}], "clips": {"a/b": 5}})", "/clips/a~1b: expected a clip object, got integer",
         true},
    };
    Stage stage;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        // The stage is shared by the cases, but log and context are new for each, so the first
        // error belongs to the case at hand.
        LogCapture log;
        LoadContext ctx(stage, "test.controller.json", ".");
        std::shared_ptr<AnimatorController> controller = ReadAnimatorController(c.json, ctx);
        EXPECT_EQ(controller != nullptr, c.playable);
        // Guards the front() below, which needs a non-empty list. A failure here ends the whole
        // test, later cases included.
        ASSERT_FALSE(ctx.errors().empty());
        // With position 0, rfind can match only at the start, so this is a prefix test: the error
        // may go on after the expected text.
        EXPECT_EQ(ctx.errors().front().rfind(std::string("test.controller.json: ") + c.message, 0), 0u)
            << ctx.errors().front();
        EXPECT_TRUE(log.Contains(LogLevel::error, c.message));
    }
}

// One controller with three faults: B's unknown next state, a transition to a missing C, and a
// text where an alpha value belongs. Each is reported and costs only itself.
TEST(ControllerFile, TheRestOfABrokenPartPlays) {
    Stage stage;
    LogCapture log;
    LoadContext ctx(stage, "test.controller.json", ".");
    auto c = ReadAnimatorController(R"({
      "triggers": ["go"],
      "states": [{"name": "A", "clip": "c"}, {"name": "B", "next": "Nowhere"}],
      "transitions": [{"from": "A", "to": "B", "trigger": "go"}, {"from": "A", "to": "C", "trigger": "go"}],
      "clips": {"c": {"curves": [{"property": "alpha", "keys": [[0, 1]]}, {"property": "alpha", "keys": [[0, "x"]]}],
                      "events": [{"time": 2, "op": "Y"}, {"time": 1, "op": "X"}]}}
    })",
                                    ctx);
    ASSERT_TRUE(c);
    EXPECT_EQ(ctx.errors().size(), 3u);
    ASSERT_EQ(c->states.size(), 2u);
    // The state survives without its link; -1 stands for no next state.
    EXPECT_EQ(c->states[1].next, -1);
    EXPECT_EQ(c->transitions.size(), 1u);
    ASSERT_EQ(c->clips.size(), 1u);
    EXPECT_EQ(c->clips[0].curves.size(), 1u);
    // The good curve ends at 0 s and the last event is at 2 s; with no "length" in the JSON, the
    // later of them counts.
    EXPECT_FLOAT_EQ(c->clips[0].length, 2) << "the last key or event";
    ASSERT_EQ(c->clips[0].events.size(), 2u);
    EXPECT_EQ(c->clips[0].events[0].op, "X") << "by time";
}

// Ties the example in the docs to the reader, so a change of format that leaves the docs behind
// fails here. The counts below have to follow when the example is edited.
TEST(ControllerFile, TheDocumentedExampleLoadsAsWritten) {
    std::ifstream in(std::string(TOYSTAGE_SOURCE_DIR) + "/docs/animation-format.md");
    std::stringstream doc;
    doc << in.rdbuf();
    std::string text = doc.str();
    // Finds the first json fence after the heading. If the file can't be opened or the heading is
    // missing, the inner find gives npos, the outer one then does too, and the check below stops
    // the test.
    size_t start = text.find("```json", text.find("## Example"));
    ASSERT_NE(start, std::string::npos);
    // Skips the rest of the fence's own line, so the text taken runs from the next line to the
    // closing fence.
    start = text.find('\n', start) + 1;
    std::string json = text.substr(start, text.find("```", start) - start);

    Stage stage;
    LoadContext ctx(stage, "animation-format.md", ".");
    auto c = ReadAnimatorController(json, ctx);
    ASSERT_TRUE(c);
    EXPECT_TRUE(ctx.errors().empty()) << ctx.errors().front();
    EXPECT_EQ(c->states.size(), 4u);
    EXPECT_EQ(c->transitions.size(), 3u);
    EXPECT_EQ(c->defaultState, c->FindState("Closed"));
}

constexpr const char* kController = R"({
  "triggers": ["open"],
  "states": [{"name": "Closed"}, {"name": "Open", "clip": "open"}],
  "transitions": [{"from": "Closed", "trigger": "open", "to": "Open"}],
  "clips": {"open": {"curves": [{"path": "Lid", "property": "rotation", "keys": [[0, 0], [0.5, 90]]}]}}
})";

TEST(ControllerFile, AStageNamesItsControllerByResourcePathAndPlaysIt) {
    test::StageFixture f(R"({"objects": [{"name": "Device", "children": [{"name": "Lid"}],
        "components": [{"type": "Animator", "controller": "Animations/Device"}]}]})",
                         {{"Animations/Device.controller.json", 0, kController}});
    auto& animator = f.Get<Animator>("Device");
    ASSERT_TRUE(animator.controller);
    EXPECT_EQ(animator.controller->resourcePath, "Animations/Device");
    animator.SetTrigger("open");
    f.stage.Step(1);
    EXPECT_NEAR(f.Find("Device/Lid").transform().localEulerAngles().z, 90, 1e-3f);
    EXPECT_EQ(TriggerLog::Of(f.stage).Fired("Device"), std::vector<std::string>{"open"});
}

// The fixture serves only to put the files in f.dir; the load under test goes into a second stage,
// so that its result and log can be read.
TEST(ControllerFile, AMissingOrBrokenControllerIsReportedWhenTheStageLoads) {
    test::StageFixture f(R"({"objects": []})",
                         {{"Animations/Broken.controller.json", 0, R"({"states": [{"name": 1}]})"},
                          {"Animations/Odd.controller.json", 0, R"({"states": [{"name": "A", "clip": "x"}]})"}});
    Stage stage;
    InstallNullBackend(stage);
    LogCapture log;
    StageLoadResult r = LoadStageText(stage, R"({"objects": [{"name": "D", "components": [
        {"type": "Animator", "controller": "Animations/Missing"},
        {"type": "Animator", "controller": "Animations/Broken"},
        {"type": "Animator", "controller": "Animations/Odd"}]}]})",
                                      "stage.json", f.dir);
    // Missing and Broken give no controller and so are errors of the stage. Odd loses a clip link
    // but still loads, so it shows up in the log alone.
    ASSERT_EQ(r.errors.size(), 2u);
    EXPECT_EQ(r.errors[0],
              "stage.json: /objects/0 \"D\"/components/0 Animator/controller: animation controller "
              "'Animations/Missing' not found");
    EXPECT_EQ(r.errors[1],
              "stage.json: /objects/0 \"D\"/components/1 Animator/controller: animation controller 'Animations/Broken' "
              "cannot be decoded");
    const std::string dir = f.dir.string() + "/Animations/";
    // The stage's error says only that decoding failed; the reason, with its place inside the
    // controller file, goes to the log.
    EXPECT_TRUE(
        log.Contains(LogLevel::error, dir + "Broken.controller.json: /states/0: a state needs a \"name\" string"));
    EXPECT_TRUE(log.Contains(LogLevel::error, dir + "Odd.controller.json: /states/0 \"A\"/clip: no clip named 'x'"));
    std::vector<Animator*> animators = stage.Find("D")->GetComponentsInChildren<Animator>(true);
    ASSERT_EQ(animators.size(), 3u);
    // Broken's one state has a number for a name and is dropped, which leaves no state and so no
    // controller.
    EXPECT_FALSE(animators[1]->controller);
    EXPECT_TRUE(animators[2]->controller) << "reported, and what is left still plays";
}

}  // namespace
}  // namespace ts

namespace ts {
namespace {

// What only the whole stage shows, found when it loads: the operation each clip event calls on
// the animated object, and the triggers that hooks and components fire against the controller.
TEST(ControllerFile, EventsAndTriggersAreCheckedAgainstTheStageWhenItLoads) {
    const char* controller = R"({"triggers": ["open"], "states": [{"name": "A", "clip": "c"}],
        "transitions": [{"from": "*", "to": "A", "trigger": "open"}],
        "clips": {"c": {"length": 1, "events": [{"time": 0, "op": "Ping"}, {"time": 0.5, "op": "Pnig"},
                                               {"time": 1, "op": "Add", "arg": "two"}]}}})";
    test::StageFixture f(R"({"objects": []})", {{"Animations/D.controller.json", 0, controller}});
    Stage stage;
    InstallNullBackend(stage);
    LogCapture log;
    // A target may name the object or its Animator; both uses of SetTrigger are checked against
    // the same controller, which lacks only "close". The result isn't kept because the messages
    // are read from the log.
    LoadStageText(stage, R"({"objects": [
        {"name": "D", "components": [{"type": "Animator", "controller": "Animations/D"}, {"type": "Probe"},
                                     {"type": "SetMaskAni", "trigger": "opne"}]},
        {"name": "B", "components": [{"type": "Everything", "onPoke": [
            {"target": "D:Animator", "op": "SetTrigger", "arg": "open"},
            {"target": "D", "op": "SetTrigger", "arg": "close"}]}]}]})",
                  "stage.json", f.dir);
    const std::string ctl = "of 'Animations/D'";
    // The braced list needs one element type, so the two entries made of plain literals are
    // wrapped in std::string to match the two built with ctl.
    for (const std::string& said : {
             "stage.json: /objects/0 \"D\"/components/0 Animator/controller: the event of clip 'c' at 0.5 s " + ctl +
                 " calls 'Pnig', which no component of 'D' has (did you mean 'Ping'?)",
             "stage.json: /objects/0 \"D\"/components/0 Animator/controller: the event of clip 'c' at 1 s " + ctl +
                 ": Add takes an int argument",
             std::string("stage.json: /objects/0 \"D\"/components/2 SetMaskAni/trigger: animation controller "
                         "'Animations/D' has no trigger named 'opne' (did you mean 'open'?)"),
             std::string("stage.json: /objects/1 \"B\"/components/0 Everything/onPoke/1/arg: animation controller "
                         "'Animations/D' has no trigger named 'close'"),
         })
        EXPECT_TRUE(log.Contains(LogLevel::error, said)) << said;
    // Exactly the four above: the valid event "Ping" and the valid trigger "open" add none.
    EXPECT_EQ(log.Count(LogLevel::error), 4u);
}

}  // namespace
}  // namespace ts
