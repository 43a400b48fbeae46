// The generator end to end: what it writes is read by the engine, the same every run, and
// never written over a stage author's own file.
#include "Generator.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <sstream>

#include "AssetFiles.h"
#include "backends/null/AudioProbe.h"
#include "backends/null/ImageHeader.h"
#include "backends/null/VideoProbe.h"
#include "platform/content/TempFolder.h"

namespace fs = std::filesystem;

namespace assetgen {
namespace {

// Seven recipes over all five groups, the total that the counts in the tests below rest on. The
// card takes its colour from the palette by name, and only the icon and the video give a size.
constexpr const char* kBook = R"({
  "palette": {"hero": "#2f80ff"},
  "images": [
    {"path": "Image/Card", "kind": "card", "color": "hero", "label": "AEGIS"},
    {"path": "Image/Icon", "kind": "icon", "glyph": "back", "label": "BACK", "size": [64, 64]}
  ],
  "sounds": [
    {"path": "Audio/start", "layers": [{"kind": "chime", "seconds": 0.5}, {"kind": "noise", "at": 0.2, "seconds": 0.4}]},
    {"path": "Audio/take", "kind": "sweep", "seconds": 0.2, "repeat": 2, "every": 0.3}
  ],
  "voices": [{"path": "Audio/Voice/Hi", "text": "Hello there!"}],
  "videos": [{"path": "Video/X", "title": "X", "size": [64, 36], "fps": 10, "seconds": 0.5}],
  "music": [{"path": "Audio/Music/Tune", "seconds": 4, "tempo": 120, "mode": "minor"}]
})";

// Binary mode keeps the bytes as they are on disk. A file that cannot be opened gives an empty
// string.
std::string Slurp(const fs::path& f) {
    std::ifstream in(f, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class GeneratorTest : public ::testing::Test {
protected:
    // The recipes live outside the output folder, so a walk through `stage` does not meet
    // recipes.json.
    void SetUp() override { recipes = folder.Write("recipes.json", kBook); }
    // Reads the book anew on each run, so a test can rewrite the recipes and call this again.
    Report Run(int jobs = 2) { return Generate(ReadRecipeBook(recipes.string()), stage.path(), jobs); }

    ts::test::TempFolder folder, stage;
    fs::path recipes;
};

TEST_F(GeneratorTest, EveryKindIsWrittenAndReadByTheEngine) {
    Report r = Run();
    EXPECT_EQ(r.written, 7);
    EXPECT_EQ(r.failed, 0) << ::testing::PrintToString(r.notes);
    // The one voice may be made either way, so only the sum is fixed.
    EXPECT_EQ(r.spoken + r.toned, 1);

    ts::ImageSize size;
    std::string error;
    ASSERT_TRUE(ts::ReadImageSize(stage.path() / "Image/Card.png", size, error)) << error;
    // The card's recipe has no size, so this is the default for its kind.
    EXPECT_EQ(size.width, 180);
    EXPECT_EQ(size.height, 270);
    ASSERT_TRUE(ts::ReadImageSize(stage.path() / "Image/Icon.png", size, error)) << error;
    EXPECT_EQ(size.width, 64);

    auto start = ts::ProbeAudio(stage.path() / "Audio/start.wav", error);
    ASSERT_TRUE(start) << error;
    EXPECT_NEAR(start->length, 0.65, 0.01);  // the noise ends at 0.6 s, then 50 ms of silence
    auto take = ts::ProbeAudio(stage.path() / "Audio/take.wav", error);
    ASSERT_TRUE(take) << error;
    // The second sweep starts at 0.3 s and lasts 0.2 s, and the 50 ms of silence brings 0.5 to
    // 0.55.
    EXPECT_NEAR(take->length, 0.55, 0.01);
    auto voice = ts::ProbeAudio(stage.path() / "Audio/Voice/Hi.wav", error);
    ASSERT_TRUE(voice) << error;
    EXPECT_GT(voice->length, 0.4);  // two words take a while to say, spoken or toned
    auto tune = ts::ProbeAudio(stage.path() / "Audio/Music/Tune.ogg", error);
    ASSERT_TRUE(tune) << error;
    // At 120 beats a minute a beat takes half a second, so a bar of four beats takes two seconds.
    EXPECT_NEAR(tune->length, 4.5, 0.01);  // two bars of two seconds, and the last note ringing out

    auto video = ts::ProbeVideo(stage.path() / "Video/X.mp4", error);
    ASSERT_TRUE(video) << error;
    EXPECT_EQ(video->width, 64);
    EXPECT_EQ(video->height, 36);
    // The tolerance is half of one picture's time at 10 a second.
    EXPECT_NEAR(video->length, 0.5, 0.05);
    EXPECT_NEAR(video->frameRate, 10, 0.01);
    EXPECT_TRUE(video->hasSound) << "a video without a sound track leaves the stage silent while it plays";
    // One file of each format written here, as each has to be recognisable as generated by its
    // content.
    for (const char* f : {"Image/Card.png", "Audio/start.wav", "Video/X.mp4", "Audio/Music/Tune.ogg"})
        EXPECT_TRUE(IsGenerated(stage.path() / f)) << f;
}

// A second run (the generator rebuilt, the recipes the same) makes the same bytes, on any
// number of threads, and leaves every file as it was, its time too; a changed recipe rewrites
// its own file only.
TEST_F(GeneratorTest, TheSameRecipesGiveTheSameBytesAndARunAgainTouchesNothing) {
    Run(1);
    std::vector<std::string> first;
    std::vector<fs::path> files;
    std::vector<fs::file_time_type> times;
    const auto longAgo = fs::file_time_type::clock::now() - std::chrono::hours(24);
    for (const auto& e : fs::recursive_directory_iterator(stage.path()))
        if (e.is_regular_file()) {
            files.push_back(e.path()), first.push_back(Slurp(e.path()));
            fs::last_write_time(e.path(), longAgo);
            times.push_back(fs::last_write_time(e.path()));
        }
    Report again = Run(4);
    EXPECT_EQ(again.written, 0);
    EXPECT_EQ(again.unchanged, 7);
    for (size_t i = 0; i < files.size(); ++i) {
        EXPECT_EQ(Slurp(files[i]), first[i]) << files[i];
        EXPECT_EQ(fs::last_write_time(files[i]), times[i]) << files[i];
    }

    std::string changed = kBook;
    const std::string take = "\"seconds\": 0.2";
    changed.replace(changed.find(take), take.size(), "\"seconds\": 0.3");
    recipes = folder.Write("recipes.json", changed);
    Report third = Run();
    EXPECT_EQ(third.written, 1);
    EXPECT_EQ(third.unchanged, 6);
    EXPECT_NE(fs::last_write_time(stage.path() / "Audio/take.wav"), longAgo);
}

TEST_F(GeneratorTest, AnAuthorsFileAtTheSamePathIsKept) {
    Run();
    // The author replaces the card picture in place, and the start sound with an Ogg file.
    stage.Write("Image/Card.png", "an author's picture");
    stage.Write("Audio/start.ogg", "an author's sound");
    Report r = Run();
    EXPECT_EQ(r.kept, 2);
    EXPECT_EQ(r.unchanged, 5);
    EXPECT_EQ(Slurp(stage.path() / "Image/Card.png"), "an author's picture");
    // The generated WAV would win over the Ogg file (the engine tries .wav first): it is gone.
    EXPECT_FALSE(fs::exists(stage.path() / "Audio/start.wav"));
    ASSERT_EQ(r.notes.size(), 2u);
    EXPECT_NE(r.notes[0].find("kept Image/Card.png"), std::string::npos) << r.notes[0];
}

// Of six recipes only the first Image/C is made. The others fail on an unknown kind, an unknown
// colour, a path that leaves the folder, a path already taken and an unknown slot, and none of
// them stops the run.
TEST_F(GeneratorTest, BrokenRecipesAreReportedWithTheirPlaceAndTheRestIsMade) {
    recipes = folder.Write("recipes.json", R"({"images": [
        {"path": "Image/A", "kind": "teapot"},
        {"path": "Image/B", "kind": "card", "color": "chartreuse"},
        {"path": "../outside", "kind": "card"},
        {"path": "Image/C", "kind": "card"},
        {"path": "Image/C", "kind": "icon"},
        {"path": "Image/D", "kind": "armor", "slot": "tail"}
    ]})");
    Report r = Run();
    EXPECT_EQ(r.written, 1);
    EXPECT_EQ(r.failed, 5);
    std::string all = ::testing::PrintToString(r.notes);
    // The place is a path into the JSON with positions counted from 0, so /images/5 is the sixth
    // picture. Problems with a resource path are reported under that path instead.
    for (const char* expected :
         {"recipes.json: /images/0/kind: 'teapot' is not a picture kind", "/images/1/color: 'chartreuse' is neither",
          "../outside: not a resource path", "Image/C: made by two recipes", "/images/5/slot: 'tail' is not a slot"})
        EXPECT_NE(all.find(expected), std::string::npos) << expected << " in " << all;
    EXPECT_FALSE(fs::exists(folder.path().parent_path() / "outside.png"));
}

// Faults in the book as a whole throw, while a single broken recipe only adds a note. The four
// texts are not JSON, a list instead of an object, a group that is not a list, and a palette entry
// with a colour that is not accepted.
TEST(RecipeBookTest, AFileThatIsNotARecipeBookStopsWithItsName) {
    ts::test::TempFolder folder;
    for (const char* text : {"not json", "[]", R"({"images": {}})", R"({"palette": {"a": "red"}})"}) {
        fs::path f = folder.Write("recipes.json", text);
        try {
            ReadRecipeBook(f.string());
            // Reached only when reading did not throw; the failure then shows which text was
            // accepted.
            ADD_FAILURE() << text;
        } catch (const RecipeError& e) {
            EXPECT_NE(std::string(e.what()).find("recipes.json"), std::string::npos) << e.what();
        }
    }
}

}  // namespace
}  // namespace assetgen
