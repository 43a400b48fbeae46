// Input scripts: the format's steps and times, its errors with their lines, and fields read by
// path for expectations.
#include <gtest/gtest.h>

#include "scripting/FieldPath.h"
#include "scripting/InputScript.h"
#include "backends/null/NullBackend.h"
#include "content/StageLoader.h"
#include "core/Stage.h"

namespace ts {
namespace {

// Exercises two halves of a script's expectations: text turned into timed steps, and fields of a
// loaded stage compared with a wanted value. ParseInputScript takes the whole script as one string
// and fills either the script or an error message. ReadField finds a value by its path in a stage
// that must be loaded first, and SameValue decides whether it counts as equal. The tests share no
// state, since each builds its own script or stage.
TEST(InputScript, StepsTakeTheirTimesFromWaitsAtsAndDrags) {
    InputScript s;
    std::string error;
    ASSERT_TRUE(
        ParseInputScript("# a comment\n"
                         "press \"Main Camera/Some Thing\"  # quoted, spaces and all\n"
                         "wait 0.5\n"
                         "drag world 1 2 to screen 10 20 over 0.25\n"
                         "release\n"
                         "at 2\n"
                         "expect Morvane.morvaneState == afterEnter\n"
                         "expect A:B.c[1].d == [1, 2.5]   # JSON\n"
                         "back\n"
                         "seed 42\n",
                         "s.txt", s, error))
        << error;
    // Nine lines follow the comment but seven steps come out: wait and at only move the clock.
    ASSERT_EQ(s.steps.size(), 7u);
    EXPECT_EQ(s.steps[0].target.path, "Main Camera/Some Thing");
    EXPECT_EQ(s.steps[0].line, 2);
    const ScriptStep& drag = s.steps[1];
    EXPECT_EQ(drag.kind, ScriptStep::Kind::drag);
    // The press takes no time; the wait before the drag moves the clock from 0 to 0.5.
    EXPECT_DOUBLE_EQ(drag.time, 0.5);
    EXPECT_EQ(drag.target.kind, ScriptTarget::Kind::world);
    EXPECT_EQ(drag.to.kind, ScriptTarget::Kind::screen);
    EXPECT_FLOAT_EQ(drag.to.point.y, 20);
    // 0.5 + 0.25: a drag moves the clock by its own length, so the release falls where the drag
    // ends.
    EXPECT_DOUBLE_EQ(s.steps[2].time, 0.75);  // after the drag
    EXPECT_FALSE(s.steps[2].hasTarget);
    // A value that is not JSON is kept as a string, so a state's name needs no quotes.
    EXPECT_EQ(s.steps[3].expected, "afterEnter");  // plain text
    EXPECT_EQ(s.steps[4].field, "A:B.c[1].d");
    // The trailing # comment is cut off before the value is read.
    EXPECT_EQ(s.steps[4].expected, nlohmann::json::parse("[1, 2.5]"));
    EXPECT_EQ(s.steps[5].kind, ScriptStep::Kind::back);
    EXPECT_EQ(s.steps[6].seed, 42u);
    // The time set by "at 2" is absolute, and nothing after it takes time.
    EXPECT_DOUBLE_EQ(s.end, 2);
}

TEST(InputScript, ErrorsNameTheLine) {
    // Each script is paired with a part of its message; some parts leave out the file and line.
    // The week's limit counts a drag's length as well: 604000 + 1000 = 605000 s, past 604800,
    // though the drag starts within it.
    const std::pair<const char*, const char*> cases[] = {
        {"wait\n", "s.txt:1: wait needs a number"},
        {"wait 1\nat 0.5\n", "s.txt:2: at 0.5 goes back in time"},
        {"\n\npress\n", "s.txt:3: a target is missing"},
        {"press world 1\n", "world needs two numbers"},
        {"press screen 1e300 0\n", "a coordinate beyond a float's range"},
        {"wait 1e300\n", "s.txt:1: the script would run past 604800 s (a week)"},
        {"at 604000\ndrag A to B over 1000\n", "s.txt:2: the script would run past 604800 s"},
        {"drag A to B\n", "drag needs: drag TARGET to TARGET over SECONDS"},
        {"expect A.b ==\n", "expect needs a value after =="},
        {"expect A.b 5\n", "expect needs: expect Type.field == VALUE (or !=)"},
        {"press \"A\n", "a quote is not closed"},
        {"click A B\n", "unexpected 'B'"},
        {"tap A\n", "unknown step 'tap'"},
        {"seed -1\n", "seed needs a whole number"},
        {"seed 1 2\n", "seed needs a whole number"},
    };
    for (const auto& [text, says] : cases) {
        InputScript s;
        std::string error;
        EXPECT_FALSE(ParseInputScript(text, "s.txt", s, error)) << text;
        EXPECT_NE(error.find(says), std::string::npos) << text << " gave: " << error;
    }
}

TEST(FieldPath, ReadsFieldsRecordsAndListsThroughTheReflectionTables) {
    Stage stage;
    InstallNullBackend(stage);
    // Two cameras with different sizes, so that a value tells which object a path reached.
    ASSERT_TRUE(LoadStageText(stage, R"({ "objects": [
        { "name": "Main Camera", "components": [{"type": "Camera", "orthographicSize": 4,
                                                 "sortingLayers": ["Default", "Front"]}] },
        { "name": "Other", "components": [{"type": "Camera", "orthographicSize": 7}] } ] })",
                              "stage.json", "/")
                    .loaded);
    struct Case {
        const char* path;
        nlohmann::json value;
    };
    // An object's name before the colon picks the object; without one the first component of the
    // type answers. The stage sets no backgroundColor, so [3] reads the component's default.
    const Case found[] = {
        {"Camera.orthographicSize", 4},  // the first in the scene
        {"Other:Camera.orthographicSize", 7},
        {"Camera.sortingLayers[1]", "Front"},
        {"Camera.backgroundColor[3]", 1},
        {"Other:exists", true},
        {"Nowhere:exists", false},  // what a destroyed clone reads
    };
    for (const Case& c : found) {
        nlohmann::json value;
        std::string error;
        ASSERT_TRUE(ReadField(stage, c.path, value, error)) << c.path << ": " << error;
        EXPECT_TRUE(SameValue(value, c.value)) << c.path << " is " << value.dump();
    }
    // The long index is ten times 2^64: arithmetic that wrapped at 64 bits would make it 0 and
    // find "Default" instead of failing.
    const std::pair<const char*, const char*> missing[] = {
        {"Nothing.field", "there is no component type Nothing"},
        {"Camera.nothing", "Camera has no field nothing"},
        {"Nowhere:Camera.orthographicSize", "there is no object Nowhere"},
        {"Camera.sortingLayers[5]", "there is no element [5]"},
        {"Camera.sortingLayers[184467440737095516160]", "there is no element [184467440737095516160]"},
        {"Camera", "is not a field path"},
    };
    for (const auto& [path, says] : missing) {
        // Fresh for each path, so a message left by an earlier case cannot satisfy this one.
        nlohmann::json value;
        std::string error;
        EXPECT_FALSE(ReadField(stage, path, value, error)) << path;
        EXPECT_NE(error.find(says), std::string::npos) << path << " gave: " << error;
    }
}

TEST(FieldPath, NumbersMatchLooselyEverythingElseExactly) {
    using nlohmann::json;
    EXPECT_TRUE(SameValue(json(0.30000001), json(0.3)));
    // Off by 0.05, but only 0.00005 of the value; the next pair is off by just 0.01 and still
    // differs.
    EXPECT_TRUE(SameValue(json(1000.05), json(1000)));  // relative above 1
    EXPECT_FALSE(SameValue(json(0.31), json(0.3)));
    // The looseness reaches numbers inside a list, while the lists' lengths must agree.
    EXPECT_TRUE(SameValue(json::parse("[1, 2.00001]"), json::parse("[1, 2]")));
    EXPECT_FALSE(SameValue(json::parse("[1, 2]"), json::parse("[1, 2, 3]")));
    EXPECT_FALSE(SameValue(json("afterEnter"), json("AfterEnter")));
    EXPECT_TRUE(SameValue(json(nullptr), json(nullptr)));
}

}  // namespace
}  // namespace ts
