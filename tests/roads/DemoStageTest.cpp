// The bundled demo stage on the null backend: it loads and plays without a word, every asset it
// names has a recipe or a file, and the road still runs to the armour when any one picture,
// sound or video is gone.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <set>

#include <nlohmann/json.hpp>

#include "Morvane.h"
#include "backends/null/NullBackend.h"
#include "backends/null/NullInput.h"
#include "content/StageLoader.h"
#include "core/Stage.h"
#include "platform/content/TempFolder.h"
#include "runtime/Log.h"

namespace fs = std::filesystem;

namespace ts {
namespace {

const fs::path kDemo = fs::path(TOYSTAGE_SOURCE_DIR) / "stages/demo";

nlohmann::json ReadJson(const fs::path& file) {
    std::ifstream in(file);
    return nlohmann::json::parse(in);
}

// Every string in the stage file that is a resource path of an asset.
void CollectPaths(const nlohmann::json& j, std::set<std::string>& out) {
    if (j.is_string()) {
        const std::string s = j.get<std::string>();
        for (const char* prefix : {"Audio/", "Image/", "Video/", "Animations/"})
            if (s.starts_with(prefix)) out.insert(s);
    }
    if (j.is_structured())
        for (const auto& item : j) CollectPaths(item, out);
}

// The demo stage, loaded from `folder` on the null backend and playing.
struct Demo {
    explicit Demo(const fs::path& folder) {
        InstallNullBackend(stage);
        load = LoadStage(stage, folder);
        stage.Play();
    }
    void Frames(double seconds) {
        for (int i = 0; i < int(seconds * 60 + 0.5); ++i) stage.Step(Stage::kFixedStep);
    }
    NullPointer& pointer() { return NullPointer::Of(stage); }
    void Tap(const std::string& path) {
        ASSERT_TRUE(pointer().PressOn(path)) << path;
        Frames(3.0 / 60);
        pointer().Release();
        Frames(1.0 / 60);
    }
    // A finger from the object at `path` to `to` over half a second, then lifted.
    void Drag(const std::string& path, Vector3 to) {
        GameObject* go = stage.Find(path);
        ASSERT_TRUE(go) << path;
        const Vector3 from = go->transform().position();
        ASSERT_TRUE(pointer().PressWorld(from));
        Frames(1.0 / 60);
        for (int i = 1; i <= 30; ++i) {
            pointer().MoveWorld(from + (to - from) * (float(i) / 30));
            Frames(1.0 / 60);
        }
        pointer().Release();
        Frames(1.0 / 60);
    }
    // The typical road from the start to armour on the hero, with the video switch on.
    void WalkToArmour() {
        Frames(0.5);
        Tap("Device/Top");
        Frames(1.1);
        Tap("Device/DollPos/XDoll(Clone)");
        Frames(1.0);
        Drag("Device/DollPos/XDoll(Clone)", {-0.9f, 1.8f, 0});
        Frames(10);  // the transformation, its video and the hero's arrival
        Tap("Canvas/Cards/Aegis");
        Frames(0.5);
        Tap("Device/CardPos/Aegis(Clone)");
        Frames(0.5);
        Drag("Device/CardPos/Aegis(Clone)", {0, 2.0f, 0});
        Frames(14);  // the armour sequence
    }

    // From the basic hero, the wand's card, the halves touched and joined, and the "Xu" hero's
    // armour to its end.
    void WalkToXu() {
        Frames(0.5);
        Tap("Device/Top");
        Frames(1.1);
        Tap("Device/DollPos/XDoll(Clone)");
        Frames(1.0);
        Drag("Device/DollPos/XDoll(Clone)", {-0.9f, 1.8f, 0});
        Frames(10);
        Tap("Canvas/Cards/Xu");
        Frames(0.5);
        Tap("Device/CardPos/Xu(Clone)");
        Frames(0.5);
        Drag("Device/CardPos/Xu(Clone)", {0, 2.0f, 0});
        Frames(5.2);  // the presentation
        Tap("Wand/Ani/Touch");
        Frames(0.4);
        Drag("Wand/Ani/Flare", {-0.8f, 0.6f, 0});
        Frames(13);  // the new hero and its armour
    }

    LogCapture log;
    Stage stage;
    StageLoadResult load;
};

TEST(DemoStage, LoadsAndWalksTheRoadWithoutAWord) {
    Demo demo(kDemo);
    ASSERT_TRUE(demo.load.loaded);
    EXPECT_TRUE(demo.load.errors.empty()) << ::testing::PrintToString(demo.load.errors);
    demo.WalkToArmour();
    EXPECT_EQ(Morvane::instance->morvaneState, MorvaneState::afterArmor);
    for (const LogEntry& e : demo.log.entries()) EXPECT_EQ(e.level, LogLevel::info) << e.message;
}

TEST(DemoStage, EveryAssetItNamesHasARecipeOrAFile) {
    std::set<std::string> named, made;
    CollectPaths(ReadJson(kDemo / "stage.json"), named);
    const nlohmann::json recipes = ReadJson(kDemo / "recipes.json");
    for (const char* group : {"images", "sounds", "voices", "videos", "music"})
        for (const auto& r : recipes[group]) made.insert(r["path"].get<std::string>());
    EXPECT_GT(named.size(), 100u);
    for (const std::string& path : named) {
        if (path.starts_with("Animations/"))
            EXPECT_TRUE(fs::exists(kDemo / (path + ".controller.json"))) << path;
        else
            EXPECT_TRUE(made.count(path)) << path << " is named by stage.json and made by no recipe";
    }
}

// A case named after the file it leaves out: "Image/Doll/X.png" is Image_Doll_X_png.
std::string FileCaseName(const ::testing::TestParamInfo<const char*>& info) {
    std::string name = info.param;
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return name;
}

// The demo stage copied without one file.
class WithoutOneAsset : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override {
        fs::copy(kDemo, folder.path(), fs::copy_options::recursive);
        ASSERT_TRUE(fs::remove(folder.path() / GetParam())) << GetParam();
    }
    test::TempFolder folder;
};

TEST_P(WithoutOneAsset, TheRoadStillReachesTheArmourAndOnlyTheGapIsReported) {
    Demo demo(folder.path());
    ASSERT_TRUE(demo.load.loaded);
    demo.WalkToArmour();
    EXPECT_EQ(Morvane::instance->morvaneState, MorvaneState::afterArmor);
    // The stage file's places that name it are reported, and nothing else is.
    const std::string missing = fs::path(GetParam()).replace_extension().string();
    for (const LogEntry& e : demo.log.entries()) {
        if (e.level == LogLevel::info) continue;
        EXPECT_NE(e.message.find("'" + missing + "' not found"), std::string::npos) << e.message;
    }
}

INSTANTIATE_TEST_SUITE_P(DemoStage, WithoutOneAsset,
                         ::testing::Values("Image/Morvane/Body.png", "Image/Doll/X.png", "Image/Card/Aegis.png",
                                           "Image/Bg/Card/Aegis.png", "Audio/Xshort.wav",
                                           "Audio/Card/Aegis/transShort.wav", "Video/X.mp4", "Video/Aegis.mp4"),
                         FileCaseName);

// The wand's road with one of its files gone: the "Xu" hero still comes and its armour still
// ends, and the messages name only the gap.
class WithoutOneWandFile : public WithoutOneAsset {};

TEST_P(WithoutOneWandFile, TheXuHeroStillArmoursAndOnlyTheGapIsReported) {
    Demo demo(folder.path());
    ASSERT_TRUE(demo.load.loaded);
    demo.WalkToXu();
    EXPECT_EQ(Morvane::instance->morvaneState, MorvaneState::afterArmor);
    ASSERT_TRUE(Morvane::instance->curChar);
    EXPECT_EQ(Morvane::instance->curChar->Trans, "Xu");
    const std::string missing = fs::path(GetParam()).replace_extension().replace_extension().string();
    std::string said = ::testing::PrintToString(demo.load.errors);
    for (const LogEntry& e : demo.log.entries()) {
        if (e.level == LogLevel::info) continue;
        said += e.message;
        EXPECT_NE(e.message.find(missing), std::string::npos) << e.message;
    }
    EXPECT_NE(said.find(missing), std::string::npos) << "the gap is reported";
}

INSTANTIATE_TEST_SUITE_P(DemoStage, WithoutOneWandFile,
                         ::testing::Values("Video/Xu.mp4", "Audio/Flarewand/insertFlarewand.wav",
                                           "Image/Wand/Flare.png", "Animations/WandPresent.controller.json"),
                         FileCaseName);

TEST(DemoStage, WithoutAnAnimationFileItStillRunsAndSaysWhichFile) {
    test::TempFolder folder;
    fs::copy(kDemo, folder.path(), fs::copy_options::recursive);
    fs::remove(folder.path() / "Animations/Top.controller.json");
    Demo demo(folder.path());
    ASSERT_TRUE(demo.load.loaded);
    demo.Frames(0.5);
    demo.Tap("Device/Top");
    demo.Frames(1.1);
    EXPECT_EQ(Morvane::instance->morvaneState, MorvaneState::afterEnter) << "the button works, unanimated";
    std::string all = ::testing::PrintToString(demo.load.errors);
    for (const LogEntry& e : demo.log.entries()) all += e.message;
    EXPECT_NE(all.find("Animations/Top"), std::string::npos) << all;
}

}  // namespace
}  // namespace ts
