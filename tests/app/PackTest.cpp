// `toystage pack` and `unpack`, and a packed stage run and checked from its file: the same
// problems in the same words as its folder gives, the file inside named; refused as a whole
// when broken, with nothing written.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "Program.h"
#include "authoring/Pack.h"
#include "content/Archive.h"
#include "content/PackedStage.h"
#include "platform/content/TempFolder.h"

namespace fs = std::filesystem;

namespace ts {
namespace {

using test::RunProgram;
using test::TempFolder;

// Read in binary, so the bytes compare exactly. A file that cannot be opened gives an empty
// string, not a failure.
std::string Bytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Every file in `dir`, for seeing that nothing was written.
std::vector<std::string> Listing(const fs::path& dir) {
    std::vector<std::string> files;
    // The walk goes into subfolders, so something left behind deep in the tree shows up too.
    for (const auto& e : fs::recursive_directory_iterator(dir)) files.push_back(e.path().string());
    // The iterator gives entries in no fixed order. Sorting lets a listing from before a run be
    // compared with one from after it by ==.
    std::sort(files.begin(), files.end());
    return files;
}

// A stage that loads clean, with what a folder holds beside it that a pack leaves out.
void WriteSmallStage(const TempFolder& dir, const std::string& stage = R"({"about": {"name": "Small", "version": "3"},
    "objects": [{"name": "Box", "components": [{"type": "SpriteRenderer", "sprite": "Image/box"}]}]})") {
    dir.Write("stage/stage.json", stage);
    // Bytes of a real picture from the demo stage, because this stage has to load without a
    // decoding error.
    dir.Write("stage/Image/box.png", Bytes(fs::path(TOYSTAGE_DEMO_STAGE) / "Image/UI/Play.png"));
    // From here on come the things a pack leaves out: the recipes, an editor's backup, a hidden
    // folder and a picture's source. The first test checks that none of them is among the packed
    // names.
    dir.Write("stage/recipes.json", "{}");
    dir.Write("stage/stage.json~", "an editor's leftover");
    dir.Write("stage/.git/Image/x.png", "hidden");
    dir.Write("stage/Image/box.psd", "the picture's source");
}

// Packs, unpacks and packs again, expecting the two archives to be equal byte for byte. In between
// it checks the member names, the effect of an order file, and two refusals that exit with
// different statuses.
TEST(Pack, PacksWhatTheStageReachesAndUnpacksToAFolderThatPacksTheSame) {
    TempFolder dir;
    WriteSmallStage(dir);
    const std::string first = (dir.path() / "first.toystage").string();
    test::ProgramRun run = RunProgram({"pack", (dir.path() / "stage").string(), "-o", first});
    ASSERT_EQ(run.status, 0) << run.output;
    std::string error;
    // Asks for the member list directly instead of reading it out of the archive, so the names and
    // their order can be compared as a plain list.
    std::vector<ArchiveInput> files = PackedFiles((dir.path() / "stage").string(), "toystage", error);
    std::vector<std::string> names;
    for (const ArchiveInput& f : files) names.push_back(f.name);
    // An exact comparison: a file wrongly taken in fails it just as a missing one does, and so
    // does another order.
    EXPECT_EQ(names, (std::vector<std::string>{"manifest.json", "Image/box.png", "stage.json"}));

    // A road order names the members the browser fetches first, by their resource paths.
    dir.Write("order.txt", "# comment\n[first frame]\nImage/box\nAudio/none\n[road]\nstage\n");
    const std::string ordered = (dir.path() / "ordered.toystage").string();
    run = RunProgram(
        {"pack", (dir.path() / "stage").string(), "--order", (dir.path() / "order.txt").string(), "-o", ordered});
    ASSERT_EQ(run.status, 0) << run.output;
    {
        // The block closes the pack as soon as its manifest has been checked.
        auto pack = PackedStage::Open(ordered, error);
        ASSERT_TRUE(pack) << error;
        // The order file says Image/box without an extension, and the manifest names the member
        // Image/box.png. Audio/none matches nothing in the stage: it is dropped without failing
        // the pack.
        EXPECT_EQ(pack->manifest().start, std::vector<std::string>{"Image/box.png"});
        EXPECT_EQ(pack->manifest().road, std::vector<std::string>{"stage.json"});
    }

    run = RunProgram({"unpack", first, (dir.path() / "back").string()});
    ASSERT_EQ(run.status, 0) << run.output;
    run = RunProgram({"pack", (dir.path() / "back").string(), "-o", (dir.path() / "again.toystage").string()});
    ASSERT_EQ(run.status, 0) << run.output;
    // The second pack is made from a folder with another path, so nothing that depends on where
    // the stage lies may get into the archive.
    EXPECT_EQ(Bytes(first), Bytes(dir.path() / "again.toystage"));

    // Into a folder that holds something it does not go.
    run = RunProgram({"unpack", first, (dir.path() / "stage").string()});
    // The target is the stage's own folder, which holds files. Refusing it is status 1, while
    // opening a pack with --design below is status 2.
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.output.find("is there and not an empty folder"), std::string::npos) << run.output;

    // Opened to be edited, it says to unpack it first.
    run = RunProgram({"--design", "--headless", first});
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.output.find("is a packed stage: unpack it first (toystage unpack " + first + " DIR)"),
              std::string::npos)
        << run.output;
}

TEST(Pack, RefusesAStageWithErrorsAndWritesNothing) {
    TempFolder dir;
    WriteSmallStage(
        dir, R"({"objects": [{"name": "Box", "components": [{"type": "SpriteRenderer", "sprite": "Image/none"}]}]})");
    // Taken after the stage is written and before the program runs, so any difference later comes
    // from the program.
    const std::vector<std::string> before = Listing(dir.path());
    test::ProgramRun run =
        RunProgram({"pack", (dir.path() / "stage").string(), "-o", (dir.path() / "x.toystage").string()});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.output.find("sprite 'Image/none' not found"), std::string::npos) << run.output;
    // The folder path is part of the expected sentence, so the summary must name the stage as it
    // was given on the command line.
    EXPECT_NE(run.output.find("1 error, 0 warnings in " + (dir.path() / "stage").string() +
                              "; a stage with errors is not packed"),
              std::string::npos)
        << run.output;
    EXPECT_EQ(Listing(dir.path()), before);
}

// Each of the three sprites is wrong in its own way: a missing picture with an odd extra key, a
// path leading out of the stage, and a file that is no picture.
TEST(Pack, APackedStageGivesTheProblemsItsFolderGivesNamingTheFileInside) {
    TempFolder dir;
    WriteSmallStage(dir, R"({"objects": [{"name": "Box", "components": [
        {"type": "SpriteRenderer", "sprite": "Image/none", "colour": "#fff"},
        {"type": "SpriteRenderer", "sprite": "../outside"},
        {"type": "SpriteRenderer", "sprite": "Image/bad"}]}]})");
    dir.Write("stage/Image/bad.png", "not a picture");
    const fs::path folder = dir.path() / "stage", pack = dir.path() / "broken.toystage";
    std::string error, bytes;
    // The archive is built by calling the library, because the pack command refuses a stage with
    // errors, as the test above shows.
    ASSERT_EQ(WriteArchive(PackedFiles(folder.string(), "toystage", error), bytes), "") << error;
    // The temporary stream closes at the end of this statement, so the whole file is on disk
    // before the program reads it.
    std::ofstream(pack, std::ios::binary) << bytes;

    test::ProgramRun fromFolder = RunProgram({"check", folder.string()});
    test::ProgramRun fromPack = RunProgram({"check", pack.string()});
    EXPECT_EQ(fromPack.status, 1);
    std::string expected = fromFolder.output;
    // Each search starts again from the beginning. The loop ends because the pack's path, ending
    // in /broken.toystage, does not contain the folder's path, ending in /stage.
    for (size_t at; (at = expected.find(folder.string())) != std::string::npos;)
        expected.replace(at, folder.string().size(), pack.string());
    EXPECT_EQ(fromPack.output, expected);
    // Spelled out as well, since the comparison above would also hold if both runs printed nothing
    // useful.
    EXPECT_NE(
        fromPack.output.find(pack.string() + "/stage.json: /objects/0 \"Box\"/components/0 SpriteRenderer/sprite: "
                                             "sprite 'Image/none' not found"),
        std::string::npos)
        << fromPack.output;
    EXPECT_NE(fromPack.output.find(pack.string() + "/Image/bad.png: cannot be decoded"), std::string::npos)
        << fromPack.output;
}

TEST(Pack, ABrokenPackIsRefusedWholeAndNothingIsWritten) {
    TempFolder dir;
    WriteSmallStage(dir);
    const fs::path pack = dir.path() / "small.toystage";
    ASSERT_EQ(RunProgram({"pack", (dir.path() / "stage").string(), "-o", pack.string()}).status, 0);
    const std::string whole = Bytes(pack);
    // A zip archive keeps its directory at the end of the file, so cutting off the last 100 bytes
    // leaves the members at the front but no way to find them.
    std::ofstream(pack, std::ios::binary | std::ios::trunc) << whole.substr(0, whole.size() - 100);
    const std::vector<std::string> before = Listing(dir.path());
    // Both ways of reading a pack, checking it and running it, must refuse it with the same words.
    for (auto args : {std::vector<std::string>{"check", pack.string()}, {"--headless", pack.string()}}) {
        test::ProgramRun run = RunProgram(args);
        EXPECT_EQ(run.status, 1);
        EXPECT_NE(run.output.find(pack.string() + ": it is not a zip archive, or it is cut short"), std::string::npos)
            << run.output;
    }
    EXPECT_EQ(Listing(dir.path()), before);
}

}  // namespace
}  // namespace ts
