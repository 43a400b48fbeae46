/*
 * Turns stage JSON into live objects and checks the result, or checks how bad input is reported.
 * Most tests pass text to LoadStageText with a file label and a folder, then compare the returned
 * errors and warnings with the stage and the captured log; the last test uses LoadStage, which is
 * given a folder and has to open stage.json itself. The path tests first build a real folder tree,
 * since links can only be followed on disk. A LogCapture has to exist before the load whose
 * messages it is asked about.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <sys/stat.h>

#include "content/ResourceRoot.h"
#include "content/Resources.h"
#include "content/StageLoader.h"
#include "platform/content/BrokenStages.h"
#include "platform/content/TempFolder.h"
#include "runtime/Log.h"
#include "support/Probe.h"

namespace fs = std::filesystem;

namespace ts::test {
namespace {

// One document covers many kinds of field at once. A path starting with '@' names a template, any
// other path an object in the scene, and ':' picks a component. Device refers to "Device/Top"
// before the text reaches that child, so a reference must also work when its target is listed
// later.
TEST(StageLoader, ReadsObjectsComponentsFieldsTemplatesAndReferences) {
    LogCapture log;
    Stage stage;
    const char* text = R"({
      "templates": [
        {"name": "Doll", "tag": "Armor", "components": [{"type": "Probe", "count": 3, "target": "@Doll/Eye"}],
         "children": [{"name": "Eye", "active": false}]}
      ],
      "objects": [
        {"name": "Device", "position": [1, 2], "rotation": [0, 0, 90], "scale": [2, 2, 1],
         "components": [
           {"type": "Everything", "flag": true, "number": 4, "amount": 0.5, "text": "hi", "mood": "cross",
            "v2": [1, 2], "v3": [1, 2, 3], "color": "#ff000080",
            "gradient": {"colors": [{"color": [0, 0, 1, 1], "time": 1}], "alphas": [{"alpha": 0, "time": 0}]},
            "object": "Device/Top", "place": "Device/Top", "probe": "@Doll", "list": [1, 2.5],
            "pieces": [{"label": "arm", "at": 1.25, "where": "Device/Top"}],
            "onPoke": [{"target": "@Doll:Probe", "op": "Add", "arg": 2}]},
           {"type": "Probe", "enabled": false}
         ],
         "children": [{"name": "Top"}]},
        {"name": "Canvas", "rect": {"sizeDelta": [800, 600]},
         "children": [{"name": "Button", "rect": {"anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0]}}]}
      ]
    })";
    StageLoadResult r = LoadStageText(stage, text, "stage.json", ".");
    // The rest of the test dereferences loaded objects, so it stops here if nothing was loaded.
    ASSERT_TRUE(r.loaded);
    // front() needs a non-empty list; gtest builds the streamed text only when the check fails,
    // and then there is an error to show.
    EXPECT_TRUE(r.errors.empty()) << r.errors.front();

    GameObject* device = stage.Find("Device");
    ASSERT_NE(device, nullptr);
    // The position is given with two numbers, and z becomes 0.
    EXPECT_EQ(device->transform().localPosition(), (Vector3{1, 2, 0}));
    EXPECT_NEAR(device->transform().localEulerAngles().z, 90.f, 1e-3f);
    auto* e = device->GetComponent<Everything>();
    ASSERT_NE(e, nullptr);
    EXPECT_TRUE(e->flag);
    EXPECT_EQ(e->number, 4);
    EXPECT_EQ(e->text, "hi");
    EXPECT_EQ(e->mood, Mood::cross);
    EXPECT_EQ(e->v3, (Vector3{1, 2, 3}));
    // The last two hex digits are the alpha: 0x80 is 128, so 128 / 255, about 0.502.
    EXPECT_NEAR(e->color.a, 128 / 255.f, 1e-6f);
    EXPECT_EQ(e->gradient.Evaluate(0).a, 0.f);
    EXPECT_EQ(e->object.get(), stage.Find("Device/Top"));
    // The same text, "Device/Top", gives the object in one field and its transform in another: the
    // type of the field decides.
    EXPECT_EQ(e->place.get(), &stage.Find("Device/Top")->transform());
    EXPECT_EQ(e->probe.get(), stage.Find("@Doll")->GetComponent<Probe>());
    EXPECT_EQ(e->list, (std::vector<float>{1, 2.5f}));
    ASSERT_EQ(e->pieces.size(), 1u);
    EXPECT_EQ(e->pieces[0].where.get(), stage.Find("Device/Top"));
    EXPECT_FALSE(device->GetComponent<Probe>()->enabled);

    GameObject* doll = stage.Find("@Doll");
    EXPECT_EQ(doll->tag, "Armor");
    EXPECT_EQ(doll->GetComponent<Probe>()->target.get(), stage.Find("@Doll/Eye"));
    // The template's Probe starts at 3 and the hook's own argument adds 2, so 5; the call reaches
    // a component of a template too.
    e->onPoke.Fire();
    EXPECT_EQ(doll->GetComponent<Probe>()->count, 5);

    // A clone of the template points into itself.
    GameObject* clone = stage.Clone(*doll, &device->transform());
    EXPECT_EQ(clone->GetComponent<Probe>()->target.get(), &clone->transform().GetChild(0)->gameObject());
    // With the canvas centred on its pivot, 800 x 600 reaches from -400 to 400 and from -300 to
    // 300. Anchors and pivot at (0, 0) put the button on the lower left corner.
    EXPECT_EQ(stage.Find("Canvas/Button")->transform().localPosition(), (Vector3{-400, -300, 0}));
}

// Runs once for each row of BrokenStages(). A row holds the text to load, the message expected,
// and whether the stage still counts as loaded, so a row can ask for an error and a loaded stage
// together.
class BrokenStage : public ::testing::TestWithParam<Broken> {};

TEST_P(BrokenStage, IsReportedWithFileAndPlace) {
    LogCapture log;
    Stage stage;
    StageLoadResult r = LoadStageText(stage, GetParam().text, "demo/stage.json", ".");
    EXPECT_EQ(r.loaded, GetParam().loaded);
    ASSERT_FALSE(r.errors.empty());
    EXPECT_NE(r.errors.front().find(GetParam().message), std::string::npos) << r.errors.front();
    // rfind with position 0 only matches at the very start, so this checks that the message begins
    // with the file label.
    EXPECT_EQ(r.errors.front().rfind("demo/stage.json: ", 0), 0u) << r.errors.front();
    // The same message has to reach the log, not just the returned result.
    EXPECT_TRUE(log.Contains(LogLevel::error, GetParam().message));
}

// The lambda makes the row's name part of the test's name, so names must be unique and hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Table, BrokenStage, ::testing::ValuesIn(BrokenStages()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(StageLoader, NumbersOutsideTheirLimitsAreHeldToTheNearerEndWithAWarning) {
    LogCapture log;
    Stage stage;
    StageLoadResult r = LoadStageText(stage, R"({"objects": [
      {"name": "a", "components": [{"type": "Everything", "level": 0, "share": -2.5}]},
      {"name": "b", "components": [{"type": "Everything", "level": 65536, "share": 3}]}]})",
                                      "demo/stage.json", ".");
    EXPECT_TRUE(r.errors.empty());
    // Comparing the whole list fixes the wording, the order and the number of warnings. Four
    // values are given but only three are out of range: share 3 is above its lower limit of 0 and
    // has no upper one, so it passes unchanged.
    EXPECT_EQ(
        r.warnings,
        (std::vector<std::string>{
            "demo/stage.json: /objects/0 \"a\"/components/0 Everything/level: 0 is outside the limits of this field "
            "(1 to 10); 1 is used",
            "demo/stage.json: /objects/0 \"a\"/components/0 Everything/share: -2.5 is outside the limits of this "
            "field (at least 0); 0 is used",
            "demo/stage.json: /objects/1 \"b\"/components/0 Everything/level: 65536 is outside the limits of this "
            "field (1 to 10); 10 is used",
        }));
    EXPECT_EQ(log.Count(LogLevel::warning), 3u);
    EXPECT_EQ(stage.Find("a")->GetComponent<Everything>()->level, 1);
    EXPECT_EQ(stage.Find("a")->GetComponent<Everything>()->share, 0.f);
    EXPECT_EQ(stage.Find("b")->GetComponent<Everything>()->level, 10);
    EXPECT_EQ(stage.Find("b")->GetComponent<Everything>()->share, 3.f);
}

// Builds a stage folder with one real sound, a sibling folder "outside" with another, and a link
// inside the stage that leads to the sibling. Each test gets the tree built anew.
class ResourcePaths : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes running side by side out of each other's folders.
        base = fs::temp_directory_path() / ("toystage-res-" + std::to_string(::getpid()));
        // Clears what an interrupted run with the same id may have left; create_symlink would
        // throw if the link were still there.
        fs::remove_all(base);
        fs::create_directories(base / "stage/Audio");
        fs::create_directories(base / "outside");
        // The temporary stream closes at the end of the statement, so the file is complete before
        // any test reads it.
        std::ofstream(base / "stage/Audio/start.wav") << "x";
        std::ofstream(base / "outside/secret.wav") << "x";
        fs::create_symlink(base / "outside", base / "stage/Audio/link");
    }
    void TearDown() override { fs::remove_all(base); }
    fs::path base;
};

TEST_F(ResourcePaths, StayInsideTheStageFolderAndSayWhyNot) {
    ResourceRoot root(base / "stage");
    // No start.ogg exists, so the second ending is the one that matches. The expected path is made
    // canonical as well, because the temp folder may itself be reached through a link.
    EXPECT_EQ(root.Resolve("Audio/start", {".ogg", ".wav"}), fs::canonical(base / "stage/Audio/start.wav"));
    EXPECT_EQ(root.Resolve("Audio/start.wav"), fs::canonical(base / "stage/Audio/start.wav"));
    // The bad paths are std::string so that one can hold a NUL: the length 12 counts it, while a
    // plain literal would end at "Audio/st". The secret file does exist, so those paths must be
    // refused for where they lead and not as missing.
    const std::pair<std::string, const char*> bad[] = {
        {"Audio/missing", "not found"},
        {"../outside/secret", "is malformed: it goes up with '..'"},
        {"Audio/../../outside/secret", "is malformed: it goes up with '..'"},
        {"/etc/passwd", "is malformed: it is absolute"},
        {"Audio//start", "is malformed: it has an empty part"},
        {"./Audio/start", "is malformed: it has a '.' part"},
        {"Audio\\start", "is malformed: it holds a backslash"},
        {std::string("Audio/st\0art", 12), "is malformed: it holds a NUL"},
        {"Audio/link/secret", "leads out of the stage folder through a link"},
    };
    for (const auto& [path, why] : bad) {
        // Declared inside the loop so that a reason left from the previous path cannot satisfy the
        // check.
        std::string said;
        EXPECT_FALSE(root.Resolve(path, {".wav"}, &said)) << path;
        EXPECT_EQ(said.rfind(why, 0), 0u) << path << ": " << said;
    }
}

TEST_F(ResourcePaths, AStageFileShowsABadPathAsWhatItIs) {
    LogCapture log;
    Stage stage;
    Resources::Install(stage);
    LoadStageText(stage,
                  R"({"objects": [{"name": "a", "components": [{"type": "AudioSource", "clip": "Audio/\u0000x"}]},
                                          {"name": "b", "components": [{"type": "AudioSource", "clip": "Audio/link/secret"}]}]})",
                  "stage.json", base / "stage");
    // The JSON escape becomes a real NUL once parsed, and the message has to show it as the
    // visible characters \x00 instead of being cut off there.
    EXPECT_TRUE(log.Contains(LogLevel::error, "'Audio/\\x00x' is malformed: it holds a NUL character"));
    EXPECT_TRUE(log.Contains(LogLevel::error, "'Audio/link/secret' leads out of the stage folder through a link"));
}

TEST(StageLoader, TakesOnlyARegularFileAsTheStage) {
    TempFolder dir;
    // Here stage.json is itself a folder, so the name is found but is the wrong kind of thing.
    fs::create_directories(dir.path() / "folder/stage.json");
    fs::create_directories(dir.path() / "fifo");
    // Without the fifo the second case would test nothing, so a failure to make it ends the test.
    ASSERT_EQ(::mkfifo((dir.path() / "fifo/stage.json").c_str(), 0600), 0);  // would block a reader forever
    const std::pair<const char*, const char*> cases[] = {
        {"folder", "stage.json: cannot be read: it is a folder"},
        {"fifo", "stage.json: cannot be read: it is not a regular file"},
        {"nowhere", "stage.json: cannot be read: there is no such file"},
    };
    for (const auto& [folder, says] : cases) {
        LogCapture log;
        Stage stage;
        StageLoadResult r = LoadStage(stage, dir.path() / folder);
        EXPECT_FALSE(r.loaded) << folder;
        // Exactly one error is expected, and the next line indexes it.
        ASSERT_EQ(r.errors.size(), 1u) << folder;
        EXPECT_NE(r.errors[0].find(says), std::string::npos) << r.errors[0];
    }
}

}  // namespace
}  // namespace ts::test
