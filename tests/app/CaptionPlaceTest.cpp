// Where the caption shows, read from the pictures: the same moment with and without it, on a
// phone held both ways and a tablet. What differs is the caption; it lies inside the screen
// with a margin, and the bottom row of icons, which reaches 185 canvas units up (a unit is a
// third of a dp, the short side 360 dp headless), is the same pixel for pixel.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "Program.h"
#include "Shot.h"
#include "platform/content/TempFolder.h"

namespace ts {
namespace {

using test::RunProgram;
using test::Shot;
using test::TempFolder;

struct Box {
    int x0 = 1 << 30, y0 = 1 << 30, x1 = -1, y1 = -1;  // pixels from the top-left, inclusive
};

TEST(CaptionPlace, AboveTheBottomRowAndInsideTheScreenBothWaysUp) {
    for (const auto& [w, h] : {std::pair{270, 585}, std::pair{585, 270}, std::pair{768, 1024}}) {
        const std::string size = std::to_string(w) + "x" + std::to_string(h);
        SCOPED_TRACE(size);
        TempFolder dir;
        const std::string voice = (dir.path() / "voice.road").string(), quiet = (dir.path() / "quiet.road").string();
        std::ofstream(voice) << "at 0.1\nclick Canvas/Voice\nat 0.5\n";
        std::ofstream(quiet) << "at 0.5\n";
        const std::string with = (dir.path() / "with.png").string(), without = (dir.path() / "without.png").string();
        for (const auto& [script, shot] : {std::pair{voice, with}, std::pair{quiet, without}}) {
            test::ProgramRun run = RunProgram({"--headless", "--seed", "1", "--size", size, "--script", script,
                                               "--screenshot", "0.5:" + shot, TOYSTAGE_DEMO_STAGE});
            ASSERT_EQ(run.status, 0) << run.output;
        }
        Shot a(with), b(without);
        ASSERT_TRUE(a.ok() && b.ok());
        Box diff;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                if (!a.Near(x, y, b.At(x, y), 0)) {
                    diff.x0 = std::min(diff.x0, x), diff.y0 = std::min(diff.y0, y);
                    diff.x1 = std::max(diff.x1, x), diff.y1 = std::max(diff.y1, y);
                }
        ASSERT_GE(diff.x1, 0) << "no caption to be seen";
        const float unit = std::min(w, h) / 1080.f;  // pixels in a canvas unit
        const int rowTop = h - int(185 * unit);      // the bottom row's top edge, from the top
        EXPECT_GT(diff.x0, 2);
        EXPECT_LT(diff.x1, w - 3);
        EXPECT_GT(diff.y0, 2);
        EXPECT_LT(diff.y1, rowTop) << "the caption reaches into the bottom row";
        EXPECT_GT(diff.x1 - diff.x0, w / 2) << "the caption is narrower than half the screen";
    }
}

}  // namespace
}  // namespace ts
