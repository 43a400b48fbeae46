// Video pictures drawn by the real backend, headless.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "MediaFiles.h"
#include "backends/sdl/SdlBackend.h"
#include "backends/sdl/SdlRenderOut.h"
#include "content/StageLoader.h"
#include "core/GameObject.h"
#include "core/Stage.h"
#include "platform/content/TempFolder.h"

namespace ts {
namespace {

// BGRA as drawn, against a colour of 0..255 channels, within what the video's encoding loses.
bool Near(uint32_t bgra, int r, int g, int b) {
    const auto near = [](uint32_t v, int want) { return std::abs(int(v & 0xff) - want) <= 40; };
    return near(bgra >> 16, r) && near(bgra >> 8, g) && near(bgra, b);
}

// A video played after another of its size ended draws in the texture the first one had, with
// its own pictures; one of another size gets a texture of its own.
TEST(VideoTextures, AVideoAfterAnotherOfItsSizeTakesItsTextureAndShowsItsOwnPictures) {
    test::TempFolder dir;
    const auto player = [](const char* name, const char* clip, bool active) {
        return std::string(R"({ "name": ")") + name + R"(", "active": )" + (active ? "true" : "false") +
               R"(, "components": [{"type": "VideoPlayer", "clip": "Video/)" + clip +
               R"(", "playOnActivate": true, "renderMode": "cover"}] })";
    };
    dir.Write("stage.json", R"({ "objects": [
        { "name": "Main Camera", "position": [0, 0, -10], "components": [{"type": "Camera"}] }, )" +
                                player("Green", "green", true) + ", " + player("Red", "red", false) + ", " +
                                player("Wide", "blue", false) + " ] }");
    struct Clip {
        const char* name;
        Color color;
        int width;
    };
    for (const Clip& c :
         {Clip{"green", {0, 1, 0, 1}, 64}, Clip{"red", {1, 0, 0, 1}, 64}, Clip{"blue", {0, 0, 1, 1}, 96}}) {
        test::MediaSpec spec;
        spec.frames = 48;
        spec.width = c.width;
        spec.colorOf = [color = c.color](int) { return color; };
        spec.sound = false;
        ASSERT_EQ(test::WriteMedia(dir.path() / (std::string("Video/") + c.name + ".mp4"), spec), "");
    }
    Stage stage;
    std::string error;
    std::unique_ptr<SdlBackend> backend =
        SdlBackend::Start(stage, {.headless = true, .width = 64, .height = 64}, error);
    ASSERT_TRUE(backend) << error;
    SdlRenderOut& out = backend->renderOut();
    uint32_t centre = 0;  // BGRA
    out.TapFrames([&](std::vector<uint8_t>& bgra, int width, int height) {
        std::memcpy(&centre, &bgra[(size_t(height / 2) * size_t(width) + size_t(width / 2)) * 4], 4);
    });
    ASSERT_TRUE(LoadStage(stage, dir.path()).loaded);
    stage.Play();
    // A video ends, a frame or more later the next one plays (as one player's clips follow).
    const auto play = [&](const char* from, const char* to) {
        if (from) stage.Find(from)->SetActive(false);
        stage.RunFrame(Stage::kFixedStep);
        stage.Find(to)->SetActive(true);
        for (int i = 0; i < 6; ++i) stage.RunFrame(Stage::kFixedStep);
    };
    play(nullptr, "Green");
    EXPECT_TRUE(Near(centre, 0, 255, 0)) << std::hex << centre;
    play("Green", "Red");
    EXPECT_TRUE(Near(centre, 255, 0, 0)) << std::hex << centre;
    EXPECT_EQ(out.videoTexturesMade(), 1u);
    play("Red", "Wide");
    EXPECT_TRUE(Near(centre, 0, 0, 255)) << std::hex << centre;
    EXPECT_EQ(out.videoTexturesMade(), 2u);
}

}  // namespace
}  // namespace ts
