// What the frames cost: the figures of the last frames, and the window's overlay of them (F3).
#include <SDL.h>
#include <gtest/gtest.h>

#include <sstream>

#include "host/Run.h"
#include "measure/FrameStats.h"
#include "Shot.h"
#include "platform/content/TempFolder.h"

namespace ts {
namespace {

using test::Rgb;
using test::Shot;
using test::TempFolder;

// Feeds hand-made frame times to FrameStats and checks the table, the JSON and the report it gives
// back, then presses F3 in a headless host and looks for the overlay in its screenshots. The
// table's text is cut at line ends and tabs, so that the first test can compare a whole row at a
// time. The second test sends its key presses through SDL's event queue and judges the panel by
// counting dark and light pixels.
std::vector<std::vector<std::string>> Table(const std::string& text) {
    std::vector<std::vector<std::string>> rows;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        auto& cells = rows.emplace_back();
        std::istringstream split(line);
        for (std::string cell; std::getline(split, cell, '\t');) cells.push_back(cell);
    }
    return rows;
}

TEST(FrameCosts, TheOverlayShowsOnlyTheLastFramesAndTheReportTheWholeRun) {
    FrameStats stats(true);
    stats.Add({0.5, 0.25, 0.125, 9000});  // a first frame that decodes everything
    // The 130 steady frames push the first one out of the last 120, which then hold each logic
    // time from 1 to 10 ms twelve times. Sorted and counted from 0, places 60 and 118 hold 6 and
    // 10 ms, and 40 allocations in one frame of ten leave the median at 0.
    for (size_t i = 0; i < FrameStats::kRecent + 10; ++i)
        stats.Add({0.001 * double(i % 10 + 1), 0.002, 0.003, i % 10 == 9 ? size_t(40) : 0});
    const auto rows = Table(stats.Recent());
    // Stops here when a row is missing, since the checks below index up to rows[6].
    ASSERT_EQ(rows.size(), 7u) << stats.Recent();
    EXPECT_EQ(rows[0], (std::vector<std::string>{"last 120 frames", "p50", "p99", "max"}));
    EXPECT_EQ(rows[1], (std::vector<std::string>{"logic ms", "6.00", "10.00", "10.00"}));
    EXPECT_EQ(rows[2], (std::vector<std::string>{"draw list ms", "2.00", "2.00", "2.00"}));
    EXPECT_EQ(rows[4], (std::vector<std::string>{"whole ms", "11.00", "15.00", "15.00"}));
    EXPECT_EQ(rows[5], (std::vector<std::string>{"allocations", "0", "40", "40"}));
    ASSERT_EQ(rows[6].size(), 4u);
    EXPECT_EQ(rows[6][0], "peak memory MB");
    EXPECT_GT(std::stod(rows[6][3]), 1.0);  // this process's, whatever it is
    const nlohmann::json json = stats.RecentJson();
    EXPECT_EQ(json["frames"], 120);
    EXPECT_DOUBLE_EQ(json["wholeMs"]["p99"].get<double>(), 15.0);
    EXPECT_GT(json["peakMemoryMB"].get<double>(), 1.0);

    const std::string report = stats.Report();
    EXPECT_NE(report.find("frame costs over 131 frames:"), std::string::npos) << report;
    EXPECT_NE(report.find("max 500.000 ms"), std::string::npos) << report;
    // The first frame still counts here: (9000 + 13 x 40) / 131 = 72.7.
    EXPECT_NE(report.find("max    9000     mean 72.7 a frame"), std::string::npos) << report;
    EXPECT_NE(report.find("peak mem"), std::string::npos) << report;
}

void PressF3() {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = SDLK_F3;
    SDL_PushEvent(&e);
}

// A panel of dark backdrop and light text at the top-left, whole on the screen.
void ExpectPanel(const Shot& shot, Rgb background, bool shown) {
    int dark = 0, light = 0, right = 0;
    for (int y = 0; y < shot.height() / 2; ++y)
        for (int x = 0; x < shot.width(); ++x) {
            const Rgb c = shot.At(x, y);
            if (c.r > 200 && c.g > 200 && c.b > 200) ++light;
            // The test's backdrop has a blue of 192, so dark means below 96. The bare backdrop is
            // neither dark nor light, which the hidden case rests on.
            if (c.b < background.b / 2) dark++, right = std::max(right, x);
        }
    if (!shown) {
        EXPECT_EQ(dark + light, 0);
        return;
    }
    EXPECT_GT(light, 500);  // the figures, at a readable size
    EXPECT_GT(dark, 20000);
    EXPECT_LT(right, shot.width() - 4);  // not cut off by the screen's edge
}

TEST(FrameCosts, F3ShowsTheFiguresOverTheStageAtPhoneAndTabletSizesAndHidesThem) {
    TempFolder dir;
    dir.Write("stage.json", R"({ "objects": [{ "name": "Main Camera", "position": [0, 0, -10],
        "components": [{"type": "Camera", "orthographicSize": 5, "backgroundColor": "#2060C0"}] }] })");
    const Rgb background{0x20, 0x60, 0xC0};
    for (auto [w, h] : {std::pair{540, 1170}, {1170, 540}}) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        const std::string shown = (dir.path() / "shown.png").string(), hidden = (dir.path() / "hidden.png").string();
        Options o;
        o.stageDir = dir.path().string();
        o.headless = true;
        o.width = w;
        o.height = h;
        o.screenshots = {{0.75, shown}, {1.0, hidden}};
        int status = -1;
        std::unique_ptr<Host> host = Host::Open(o, status);
        ASSERT_TRUE(host) << status;
        PressF3();
        // The second press comes after 51 frames and must fall between the screenshots at 0.75 s
        // and 1.0 s; at 60 frames a second that is 0.85 s.
        for (int frame = 0; host->Frame(); ++frame)
            if (frame == 50) PressF3();
        EXPECT_EQ(host->Finish(), 0);
        host.reset();
        ExpectPanel(Shot(shown), background, true);
        ExpectPanel(Shot(hidden), background, false);
    }
}

}  // namespace
}  // namespace ts
