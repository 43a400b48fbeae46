// Design mode end to end: commands run headless by --run, what they change saved by --save into
// a stage file of odd formatting, and the messages for commands that name nothing.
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

// A logo ring with a template to clone, written by hand: tabs, keys out of order, a field and a
// component type this program does not know, and a figure below the ring.
constexpr const char* kStage = R"({
	"templates": [ {"name": "Logo", "rect": {}, "components": [{"type": "Image", "raycastTarget": false}]} ],
	"objects": [
		{"name": "Canvas", "rect": {}, "components": [{"type": "Canvas", "referenceResolution": [800, 600]}],
		 "children": [
			{ "components": [ {"radius": 1.0e2, "type": "MultiLogoList", "logoPre": "@Logo", "fromTheFuture": {"x": [1, 2]}} ],
			  "name": "Ring", "rect": {"sizeDelta": [0, 0]},
			  "x-author": "kept" },
			{"name": "After", "components": [{"type": "Sparkle3000", "rate": 9}]}
		 ]}
	]
}
)";

std::string Read(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

TEST(DesignMode, ACommandsChangeIsSavedAndEveryOtherByteStays) {
    TempFolder dir;
    const std::filesystem::path file = dir.Write("stage.json", kStage);
    test::WritePng(dir.path() / "Image/Logo/Star.png", 8, 8, {1, 1, 0, 1});
    test::ProgramRun run = RunProgram({"--headless", "--design", "--run", "Canvas/Ring:MultiLogoList.AddLogo=Image/Logo/Star",
                                       "--run", "Canvas/Ring:MultiLogoList.DumpLayout", "--save", dir.path().string()});
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("'Star' 渲染器=Image 目标=(0.00,0.00)"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("1 change saved"), std::string::npos) << run.output;

    // Only new text, after the ring's last key: the logo, laid out alone at the ring's centre.
    const std::string before = kStage, after = Read(file);
    const std::string anchor = "\"x-author\": \"kept\"";
    const size_t at = before.find(anchor) + anchor.size();
    ASSERT_EQ(after.compare(0, at, before, 0, at), 0) << after;
    ASSERT_EQ(after.substr(after.size() - (before.size() - at)), before.substr(at)) << after;
    EXPECT_EQ(after.substr(at, after.size() - before.size()),
              ",\n\t\t\t  \"children\": [\n\t\t\t    {\"name\": \"Star\", \"rect\": {}, \"components\": [{\"type\": "
              "\"Image\", \"raycastTarget\": false, \"sprite\": \"Image/Logo/Star\"}]}\n\t\t\t  ]");

    // The saved stage loads with the logo on its ring.
    test::ProgramRun again = RunProgram({"--headless", "--design", "--run", "Canvas/Ring:MultiLogoList.DumpLayout",
                                         dir.path().string()});
    EXPECT_NE(again.output.find("子物体=1"), std::string::npos) << again.output;
}

TEST(DesignMode, ACommandThatNamesNothingSaysWhatThereIs) {
    TempFolder dir;
    const std::filesystem::path file = dir.Write("stage.json", kStage);
    struct Case {
        std::vector<std::string> args;
        int status;
        const char* says;
    };
    const std::vector<Case> cases = {
        {{"--run", "Canvas/Rink:MultiLogoList.Refresh"}, 2, "there is no object 'Canvas/Rink' on the stage"},
        {{"--run", "Canvas/Ring:Image.Refresh"}, 2, "'Canvas/Ring' has no Image (it has RectTransform, MultiLogoList)"},
        {{"--run", "Canvas/Ring:MultiLogoList.Refresh2"}, 2, "its commands: Refresh, AddLogo, ClearAllImages"},
        {{"--run", "Canvas/Ring:MultiLogoList.AddLogo=Image/None"}, 2, "names no sprite in the stage folder"},
        {{"--run", "Canvas/Ring:MultiLogoList.Refresh=1"}, 2, "takes no argument"},
        {{"--run", "Canvas/Ring"}, 2, "is not Path:Type.Operation"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = {"--headless", "--design", "--save"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        args.push_back(dir.path().string());
        test::ProgramRun run = RunProgram(args);
        EXPECT_EQ(run.status, c.status) << c.args.back() << "\n" << run.output;
        EXPECT_NE(run.output.find(c.says), std::string::npos) << run.output;
    }
    EXPECT_EQ(Read(file), kStage);
    EXPECT_EQ(RunProgram({"--headless", "--run", "Canvas/Ring:MultiLogoList.Refresh", dir.path().string()}).status, 2);
}

}  // namespace
}  // namespace ts
