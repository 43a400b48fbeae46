// Writing design-mode changes back into stage.json: only the changed values' bytes change,
// new things go in beside their siblings spaced like them, and what the loader does not
// understand stays where it is.
#include "authoring/StageSave.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <sstream>

#include "authoring/JsonEdit.h"
#include "content/StageLoader.h"
#include "core/RectTransform.h"
#include "core/Stage.h"
#include "platform/content/TempFolder.h"
#include "runtime/Log.h"
#include "ui/Image.h"

namespace ts {
namespace {

using test::TempFolder;

// Odd spacing, keys in no particular order, numbers in forms of their own, and things the
// loader does not know: a stage key, an object key, a component type and a field.
constexpr const char* kStage =
    "{\r\n"
    "\t\"about\" : \"kept as written\",\r\n"
    "\t\"objects\" : [\r\n"
    "\t\t{ \"components\":[ {\"type\":\"NoSuchType\", \"a\":1},\r\n"
    "\t\t    {\"raycastTarget\" :false, \"type\": \"Image\", \"color\": \"#ff0000\", \"futureField\": [1,2]} ],\r\n"
    "\t\t  \"name\":\"Panel\", \"rect\": {\"sizeDelta\": [2.50e2, 1E2]}, \"x-note\": \"mine\",\r\n"
    "\t\t  \"children\": [ {\"name\": \"A\", \"position\": [1.50, 2], \"tag\":\"t\"},\r\n"
    "\t\t                {\"name\": \"B\"} ]\r\n"
    "\t\t}\r\n"
    "\t]\r\n"
    "}\r\n";

// Works on its own copy of `text` and swaps the first occurrence of `from`. When `from` is absent
// the expectation fails and the text comes back unchanged, so an expected text that no longer fits
// kStage shows up here and not just as a mismatch later.
std::string Replaced(std::string text, const std::string& from, const std::string& to) {
    const size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

// Each test gets kStage in a folder of its own, loaded into stage_, with save_ begun from that
// same pair. Tests change stage_ and then look at what save_ makes of it.
class StageSaveTest : public ::testing::Test {
protected:
    // The order matters: the text has to be on disk before the load, and Begin runs on the stage
    // as loaded, before a test touches it, so that what a test does afterwards counts as a change.
    void SetUp() override {
        Log::SetConsole(false);
        file_ = dir_.Write("stage.json", kStage);
        ASSERT_TRUE(LoadStage(stage_, dir_.path()).loaded);
        std::string error;
        save_ = StageSave::Begin(stage_, dir_.path(), error);
        ASSERT_TRUE(save_) << error;
    }
    // The console switch belongs to the whole process, so it is turned back on for the tests that
    // run after this one.
    void TearDown() override { Log::SetConsole(true); }

    GameObject& Find(const char* path) {
        GameObject* go = stage_.Find(path);
        EXPECT_TRUE(go) << path;
        return *go;
    }
    // The text a save would give, without writing it: stage.json stays as it is on disk.
    std::string Patched() {
        std::string text, error;
        size_t changes = 0;
        EXPECT_TRUE(save_->Patch(stage_, text, changes, error)) << error;
        return text;
    }
    // Read in binary so that the \r\n line ends come through untranslated and can be compared byte
    // for byte with kStage.
    std::string OnDisk() const {
        std::ifstream in(file_, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }

    // Members are destroyed in reverse order: save_ goes before the stage it was begun on, and the
    // folder goes last.
    TempFolder dir_;
    std::filesystem::path file_;
    Stage stage_;
    std::unique_ptr<StageSave> save_;
};

TEST_F(StageSaveTest, ChangesAreWrittenWhereTheyStandAndNothingElseMoves) {
    // `change` acts on a freshly loaded stage; `expected` turns kStage into the whole text that
    // Patch has to give for it.
    struct Case {
        const char* name;
        std::function<void(Stage&)> change;
        std::function<std::string(const std::string&)> expected;
    };
    // An untouched value keeps its spelling even beside a changed one: with the size set to 250 x
    // 90.5, 2.50e2 stays as written and just 1E2 becomes 90.5. Likewise a position given as two
    // numbers stays two when z is 0.
    const std::vector<Case> cases = {
        {"nothing", [](Stage&) {}, [](const std::string& t) { return t; }},
        {"one number of a vector",
         [](Stage& s) { s.Find("Panel/A")->transform().setLocalPosition({3, 2, 0}); },
         [](const std::string& t) { return Replaced(t, "[1.50, 2]", "[3, 2]"); }},
        {"a field the file gives, and one it leaves out",
         [](Stage& s) {
             auto* img = s.Find("Panel")->GetComponent<Image>();
             img->raycastTarget = true;
             img->preserveAspect = true;
         },
         [](const std::string& t) {
             // The offset of "false" is looked up in the original `t` but used on the text already
             // lengthened. That holds because "false" stands before the inserted preserveAspect,
             // so its place has not shifted.
             return Replaced(t, "\"futureField\": [1,2]}", "\"futureField\": [1,2], \"preserveAspect\": true}")
                 .replace(t.find("false"), 5, "true");
         }},
        {"a rectangle's size, in the file's own number forms",
         [](Stage& s) { static_cast<RectTransform&>(s.Find("Panel")->transform()).setSizeDelta({250, 90.5f}); },
         [](const std::string& t) { return Replaced(t, "1E2", "90.5"); }},
        {"an object key the file leaves out",
         [](Stage& s) { s.Find("Panel/B")->SetActive(false); },
         [](const std::string& t) { return Replaced(t, "{\"name\": \"B\"}", "{\"name\": \"B\", \"active\": false}"); }},
        {"a new child, after its siblings",
         [](Stage& s) { s.CreateObject("C", &s.Find("Panel")->transform())->tag = "new"; },
         [](const std::string& t) {
             // The line break and indent between A and B are repeated between B and C, while the
             // space before the closing bracket stays where it was. Of C's values just the name
             // and the tag are written.
             return Replaced(t, "{\"name\": \"B\"} ]",
                             "{\"name\": \"B\"},\r\n\t\t                {\"name\": \"C\", \"tag\": \"new\"} ]");
         }},
        {"a child gone",
         [](Stage& s) { s.DestroyImmediate(s.Find("Panel/A")); },
         [](const std::string& t) {
             // The comma and the spacing after A go with it, which puts B right where A began.
             return Replaced(t, "{\"name\": \"A\", \"position\": [1.50, 2], \"tag\":\"t\"},\r\n\t\t                ", "");
         }},
        {"a component added where the file has no list",
         [](Stage& s) { s.Find("Panel/B")->AddComponent<Image>()->raycastTarget = false; },
         [](const std::string& t) {
             // With no list to copy the spacing from, the new one goes on the same line as the
             // object's last key. It names the type and the one field that was set.
             return Replaced(t, "{\"name\": \"B\"}",
                             "{\"name\": \"B\", \"components\": [{\"type\": \"Image\", \"raycastTarget\": false}]}");
         }},
        {"something made for the moment",
         [](Stage& s) { s.CreateObject("Line_0", &s.Find("Panel")->transform())->transient = true; },
         [](const std::string& t) { return t; }},
    };
    // Each case has its own stage and its own StageSave, so changes do not add up from one to the
    // next. The load reads kStage again each time, as Patch has written nothing.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Stage stage;
        ASSERT_TRUE(LoadStage(stage, dir_.path()).loaded);
        std::string error;
        std::unique_ptr<StageSave> save = StageSave::Begin(stage, dir_.path(), error);
        ASSERT_TRUE(save) << error;
        c.change(stage);
        std::string text;
        size_t changes = 0;
        ASSERT_TRUE(save->Patch(stage, text, changes, error)) << error;
        EXPECT_EQ(text, c.expected(kStage));
    }
}

TEST_F(StageSaveTest, SavesAgainAfterASaveAndTheFileLoadsAsTheStageWas) {
    stage_.CreateObject("C", &Find("Panel").transform());
    std::string message;
    ASSERT_TRUE(save_->Save(stage_, message)) << message;
    // A new object counts as one change, however many values it is written with.
    EXPECT_NE(message.find("1 change saved"), std::string::npos) << message;
    // The new object is followed from here on: a change to it goes into the text just written.
    Find("Panel/C").transform().setLocalScale({2, 2, 2});
    // The file now differs from what was loaded, but through this object's own save, so it must
    // not be refused as changed on disk.
    ASSERT_TRUE(save_->Save(stage_, message)) << message;
    const std::string text = OnDisk();
    EXPECT_NE(text.find("{\"name\": \"C\", \"scale\": [2, 2, 2]}"), std::string::npos) << text;
    EXPECT_NE(text.find("\"x-note\": \"mine\""), std::string::npos);
    EXPECT_NE(text.find("{\"type\":\"NoSuchType\", \"a\":1}"), std::string::npos);
    Stage again;
    ASSERT_TRUE(LoadStage(again, dir_.path()).loaded);
    ASSERT_TRUE(again.Find("Panel/C"));
    EXPECT_EQ(again.Find("Panel/C")->transform().localScale(), (Vector3{2, 2, 2}));
    // With nothing changed since the last save, Save still succeeds and says so in its message.
    ASSERT_TRUE(save_->Save(stage_, message));
    EXPECT_NE(message.find("no change to save"), std::string::npos) << message;
}

TEST_F(StageSaveTest, AListEmptiedGoesWithItsKeySoThatTheFileIsAsItWasBeforeItsEntriesCame) {
    GameObject* c = stage_.CreateObject("C", &Find("Panel/B").transform());
    std::string message;
    ASSERT_TRUE(save_->Save(stage_, message)) << message;
    // B had no "children" key, so the first child brings the key and its list along.
    EXPECT_NE(OnDisk().find("{\"name\": \"B\", \"children\": [{\"name\": \"C\"}]}"), std::string::npos) << OnDisk();
    stage_.DestroyImmediate(c);
    ASSERT_TRUE(save_->Save(stage_, message)) << message;
    EXPECT_EQ(OnDisk(), kStage);

    // A list the file had from the start, emptied: the key goes, with the comma before it.
    stage_.DestroyImmediate(&Find("Panel/A"));
    stage_.DestroyImmediate(&Find("Panel/B"));
    // Patched compares against the text of the last save, which the expectation above showed to be
    // kStage again. What is cut runs from the comma after "x-note" to the list's closing bracket;
    // the line break before Panel's closing brace stays.
    EXPECT_EQ(Patched(), Replaced(kStage,
                                  ",\r\n\t\t  \"children\": [ {\"name\": \"A\", \"position\": [1.50, 2], \"tag\":\"t\"},\r\n"
                                  "\t\t                {\"name\": \"B\"} ]",
                                  ""));
}

TEST_F(StageSaveTest, RefusesWhatItCannotWriteAndLeavesTheFileAsItWas) {
    // `says` is a piece of the message that tells the reason, so that a refusal on other grounds
    // does not pass.
    struct Case {
        const char* name;
        std::function<void(Stage&, const TempFolder&)> change;
        const char* says;
    };
    const std::vector<Case> cases = {
        {"siblings in another order", [](Stage& s, const TempFolder&) { s.Find("Panel/B")->transform().SetSiblingIndex(0); },
         "order"},
        {"an object moved to another parent",
         [](Stage& s, const TempFolder&) { s.Find("Panel/B")->transform().SetParent(&s.Find("Panel/A")->transform()); },
         "moved"},
        {"the file changed on disk since it was loaded",
         [](Stage& s, const TempFolder& dir) {
             // Switching B off gives the save something to write. The added space leaves the JSON
             // as valid as before, so the refusal comes from the bytes alone.
             s.Find("Panel/B")->SetActive(false);
             dir.Write("stage.json", std::string(kStage) + " ");
         },
         "changed on disk"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case starts from kStage, whatever the one before left on disk.
        dir_.Write("stage.json", kStage);
        Stage stage;
        ASSERT_TRUE(LoadStage(stage, dir_.path()).loaded);
        std::string message;
        std::unique_ptr<StageSave> save = StageSave::Begin(stage, dir_.path(), message);
        ASSERT_TRUE(save) << message;
        c.change(stage, dir_);
        // Taken after the change, since the last case rewrites the file itself: a refused save has
        // to leave that newer text, not kStage.
        const std::string before = OnDisk();
        EXPECT_FALSE(save->Save(stage, message));
        EXPECT_NE(message.find(c.says), std::string::npos) << message;
        EXPECT_NE(message.find("as it was"), std::string::npos) << message;
        EXPECT_EQ(OnDisk(), before);
    }
}

TEST(JsonEdit, NumbersAreWrittenShortAndExact) {
    struct Case {
        // The ordered kind keeps keys as they were put in, which is why "b" is expected before "a"
        // below.
        nlohmann::ordered_json value;
        const char* text;
    };
    // A double that came from a float is written with the few digits that give that float back: 90
    // * 0.91f reads 81.9 and not the longer tail it has as a double. A tiny value alone keeps its
    // exponent, as 1e-05, while the one beside -70 becomes 0. Braced pairs that start with a
    // string make an object, other braces an array.
    const std::vector<Case> cases = {
        {double(90 * 0.91f), "81.9"},       // what float arithmetic made
        {double(0.9f), "0.9"},
        {70.0, "70"},
        {-0.0, "0"},
        {double(1e-5f), "1e-05"},
        {0.1, "0.1"},                       // a double no float holds
        {{-70.0, double(-6.119594e-06f)}, "[-70, 0]"},  // the cosine of 90 degrees is no position
        {{{"b", 1}, {"a", "x\"y"}}, "{\"b\": 1, \"a\": \"x\\\"y\"}"},
    };
    for (const Case& c : cases) EXPECT_EQ(JsonEdit::Compact(c.value), c.text) << c.value.dump();
}

}  // namespace
}  // namespace ts
