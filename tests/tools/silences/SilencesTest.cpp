// The silence check: quiet stretches of a capture held against what ran on the stage.
#include "Silences.h"

#include <gtest/gtest.h>

#include <cmath>

namespace silences {
namespace {

// Ten seconds at 1 kHz: a tone at `loudDb` dBFS (RMS) except over `quiet`, where it is at `quietDb`.
using Span = std::pair<double, double>;  // seconds

// The sine advances 0.7 radians a sample, about 111 Hz at this rate, and the spans are half-open:
// {2, 5} makes samples 2000 to 4999 quiet.
assetgen::Pcm Capture(std::vector<Span> quiet, double quietDb = -70, double loudDb = -20) {
    assetgen::Pcm pcm;
    pcm.rate = 1000;
    for (int i = 0; i < 10000; ++i) {
        const double t = i / 1000.0;
        bool isQuiet = false;
        for (auto [from, to] : quiet) isQuiet |= t >= from && t < to;
        // Decibels to amplitude: -20 dB gives an RMS of 0.1. A sine's peak is √2 times its RMS, so
        // the samples then reach about 0.141.
        const double rms = std::pow(10.0, (isQuiet ? quietDb : loudDb) / 20);
        pcm.samples.push_back(float(rms * std::sqrt(2.0) * std::sin(i * 0.7)));
    }
    return pcm;
}

TEST(SilencesTest, OnlyTheQuietPartsOfBusyStretchesLongerThanTheLimitAreFound) {
    struct Case {
        const char* what;
        std::vector<Span> quiet;
        std::vector<Stretch> busy;
        std::vector<Span> found;
    };
    // The third case lasts exactly the 1.5 s limit and must not be reported. In the fourth, the
    // quiet 2 to 8 overlaps the first busy stretch for only 1 s, which is dropped, and the second
    // for 2 s, which stays.
    const Case cases[] = {
        {"silent while a sequence runs", {{2, 5}}, {{1, 6, "Doll"}}, {{2, 5}}},
        {"silent, but nothing runs", {{2, 5}}, {{6, 9, "Doll"}}, {}},
        {"a pause no longer than the limit", {{2, 3.5}}, {{0, 10, "Doll"}}, {}},
        {"only the busy part counts", {{2, 8}}, {{1, 3, "Doll"}, {6, 9, "video"}}, {{6, 8}}},
        {"two silences in one sequence", {{1, 3}, {6, 8}}, {{0, 10, "Morvane"}}, {{1, 3}, {6, 8}}},
    };
    for (const Case& c : cases) {
        const std::vector<Stretch> found = SilencesWhileBusy(QuietStretches(Capture(c.quiet), -50), c.busy, 1.5);
        // Stops here on a wrong count, since the loop indexes both lists together.
        ASSERT_EQ(found.size(), c.found.size()) << c.what;
        for (size_t i = 0; i < found.size(); ++i) {
            EXPECT_NEAR(found[i].from, c.found[i].first, kWindow) << c.what;
            EXPECT_NEAR(found[i].to, c.found[i].second, kWindow) << c.what;
            EXPECT_FALSE(found[i].what.empty()) << c.what;
        }
    }
}

TEST(SilencesTest, QuietIsBelowTheFloorNotSilence) {
    EXPECT_EQ(QuietStretches(Capture({{2, 5}}, -45), -50).size(), 0u);  // a soft bed is sound
    const std::vector<Stretch> quiet = QuietStretches(Capture({{2, 5}}, -55), -50);
    ASSERT_EQ(quiet.size(), 1u);
    EXPECT_NEAR(quiet[0].seconds(), 3, kWindow);
    // A capture without samples has no quiet stretch, rather than one of zero length.
    EXPECT_EQ(QuietStretches(assetgen::Pcm{}, -50).size(), 0u);
}

TEST(SilencesTest, ABusyFileIsReadOrItsLineNamed) {
    std::vector<Stretch> busy;
    std::string error;
    ASSERT_TRUE(ParseBusy("# comment\n0.000 0.650 CameraShake VolumeSlider\n\n3.017 9.700 Doll video\n", busy, error));
    ASSERT_EQ(busy.size(), 2u);
    EXPECT_EQ(busy[1].what, "Doll video");
    EXPECT_DOUBLE_EQ(busy[1].from, 3.017);
    for (const char* bad : {"1.0\n", "2 1 Doll\n", "a b\n", "1 nan\n"}) {
        busy.clear();
        EXPECT_FALSE(ParseBusy(std::string("# fine\n") + bad, busy, error)) << bad;
        EXPECT_NE(error.find("line 2"), std::string::npos) << error;
    }
}

}  // namespace
}  // namespace silences
