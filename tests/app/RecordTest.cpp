// A run recorded to a video: what it shows and plays comes back out of the file.
#include <gtest/gtest.h>

#include "Program.h"
#include "backends/sdl/FfmpegDecoder.h"
#include "platform/content/TempFolder.h"

namespace ts {
namespace {

using test::RunProgram;
using test::TempFolder;

// Runs the program headless for one second with recording on, then opens the file it wrote with
// the probe and decoder and checks size, length, sound and frames. The parameter is a file
// extension, so the same checks run once for each container. A separate test passes places that
// cannot be recorded to and expects a refusal before any frame runs.
class Recording : public testing::TestWithParam<const char*> {};

TEST_P(Recording, EveryFrameAndTheSoundComeBackOutOfTheFile) {
    TempFolder dir;
    const std::filesystem::path file = dir.path() / (std::string("road") + GetParam());
    test::ProgramRun run = RunProgram({"--headless", "--size", "320x180", "--seconds", "1", "--record", file.string()});
    ASSERT_EQ(run.status, 0) << run.output;

    std::string error;
    std::shared_ptr<VideoClip> clip = ProbeVideoFile(file, error);
    ASSERT_TRUE(clip) << error;
    EXPECT_EQ(clip->width, 320);
    EXPECT_EQ(clip->height, 180);
    EXPECT_NEAR(clip->length, 1.0, 1.0 / 60);
    EXPECT_TRUE(clip->hasSound);
    FfmpegDecoder decoder(*clip, {false, true});
    // Prepare does its work in slices, so it is called until it stops answering working; the check
    // after the loop tells ready from failure.
    while (decoder.Prepare() == PrepareState::working) {
    }
    ASSERT_EQ(decoder.Prepare(), PrepareState::ready) << decoder.error();
    ASSERT_TRUE(decoder.Sound());
    EXPECT_NEAR(decoder.Sound()->length, 1.0, 0.05);
    decoder.Play(0);
    int frames = 0;
    int64_t last = -1;
    for (int i = 0; i < 60; ++i) {
        // Asks at the middle of each 1/60 s slot, 0.0083 s for the first, so rounded timestamps at
        // a frame's edge cannot pick its neighbour.
        const VideoFrame* f = decoder.FrameAt((i + 0.5) / 60);
        ASSERT_TRUE(f && f->pixels);
        frames += f->index != last;
        last = f->index;
    }
    EXPECT_EQ(frames, 60) << "one picture for every frame of the run";
}

// The suffix skips the dot, which gtest does not allow in a test name.
INSTANTIATE_TEST_SUITE_P(Containers, Recording, testing::Values(".mp4", ".webm"),
                         [](const auto& info) { return std::string(info.param + 1); });

TEST(Recording, AnUnwritablePlaceFailsBeforeTheRun) {
    for (const char* file : {"/nonexistent-folder/road.mp4", "/tmp/road.avi"}) {
        test::ProgramRun run = RunProgram({"--headless", "--seconds", "1", "--record", file});
        EXPECT_EQ(run.status, 1) << file;
        EXPECT_NE(run.output.find("cannot be recorded to"), std::string::npos) << run.output;
        EXPECT_EQ(run.output.find("ran "), std::string::npos) << "no frame was run: " << run.output;
    }
}

}  // namespace
}  // namespace ts
