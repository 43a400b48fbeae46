// The software renderer (headless runs, and any machine whose window falls back to it) shows
// what the GPU path shows: one stage through both, compared pixel by pixel. The GPU path is
// OpenGL in SDL's offscreen window (Mesa's, without a display); without it the test is skipped.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "BenchScene.h"
#include "MediaFiles.h"
#include "Program.h"
#include "Shot.h"
#include "platform/content/TempFolder.h"

namespace ts {
namespace {

using test::RunProgram;
using test::Shot;

// In a child process, which leaves without running exit handlers: the driver it loads keeps
// memory to the end, which a leak checker would blame on this test.
bool GpuPathAvailable() {
    const pid_t child = fork();
    if (child < 0) return false;
    if (child == 0) {
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
        bool gl = false;
        if (SDL_Init(SDL_INIT_VIDEO) == 0)
            if (SDL_Window* w = SDL_CreateWindow("probe", 0, 0, 16, 16, SDL_WINDOW_HIDDEN))
                if (SDL_Renderer* r = SDL_CreateRenderer(w, -1, SDL_RENDERER_ACCELERATED)) {
                    SDL_RendererInfo info;
                    gl = SDL_GetRendererInfo(r, &info) == 0 && std::string(info.name).starts_with("opengl");
                }
        _exit(gl ? 0 : 1);
    }
    int status = 0;
    return waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

struct Difference {
    double mean = 0;  // of every channel of every pixel, 0..255
    double far = 0;   // share of pixels off by more than a quarter of the range in a channel
    int worstX = 0, worstY = 0;
};

Difference Compare(const Shot& a, const Shot& b) {
    Difference d;
    long total = 0, farCount = 0;
    int worst = -1;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const test::Rgb p = a.At(x, y), q = b.At(x, y);
            const int dr = std::abs(p.r - q.r), dg = std::abs(p.g - q.g), db = std::abs(p.b - q.b);
            total += dr + dg + db;
            const int m = std::max({dr, dg, db});
            farCount += m > 64;
            if (m > worst) worst = m, d.worstX = x, d.worstY = y;
        }
    const double pixels = double(a.width()) * a.height();
    d.mean = double(total) / (pixels * 3);
    d.far = double(farCount) / pixels;
    return d;
}

// How far the two may be apart: the mean difference of a channel, and the share of pixels far off.
struct Tolerance {
    double mean = 2.0, far = 0.003;
};

// The same moment of `stage` through the software renderer and through OpenGL.
void ExpectSamePicture(const std::string& stage, const std::string& size, const std::string& at,
                       const std::filesystem::path& dir, Tolerance tolerance = {}) {
    const std::string soft = (dir / "soft.png").string(), gpu = (dir / "gpu.png").string();
    test::ProgramRun run =
        RunProgram({"--headless", "--size", size, "--seconds", at, "--screenshot", at + ":" + soft, stage});
    ASSERT_EQ(run.status, 0) << run.output;
    run = RunProgram({"--size", size, "--seconds", at, "--screenshot", at + ":" + gpu, stage}, {"ASAN_OPTIONS"},
                     // Mesa's driver keeps a few small blocks to the end: its leaks, not ours.
                     {"SDL_VIDEODRIVER=offscreen", "SDL_RENDER_DRIVER=opengl", "SDL_AUDIODRIVER=dummy",
                      "ASAN_OPTIONS=detect_leaks=0:abort_on_error=1"});
    ASSERT_EQ(run.status, 0) << run.output;
    Shot a(soft), b(gpu);
    ASSERT_TRUE(a.ok() && b.ok());
    ASSERT_EQ(a.width(), b.width());
    ASSERT_EQ(a.height(), b.height());
    const Difference d = Compare(a, b);
    EXPECT_LT(d.mean, tolerance.mean) << size << ", worst at " << d.worstX << "," << d.worstY;
    EXPECT_LT(d.far, tolerance.far) << size << ", worst at " << d.worstX << "," << d.worstY;
}

class GpuPicture : public ::testing::Test {
protected:
    void SetUp() override {
        if (!GpuPathAvailable()) GTEST_SKIP() << "no OpenGL renderer in SDL's offscreen window here";
    }
};

TEST_F(GpuPicture, TheDemosStartEitherWayUp) {
    for (const char* size : {"1280x720", "540x1170"}) {
        test::TempFolder dir;
        ExpectSamePicture(TOYSTAGE_DEMO_STAGE, size, "3", dir.path());
    }
}

TEST_F(GpuPicture, TurnedMaskedFadedSpritesAndAGradientLine) {
    test::TempFolder dir;
    dir.Write("stage.json", R"({ "objects": [
        { "name": "Main Camera", "position": [0, 0, -10],
          "components": [{"type": "Camera", "orthographicSize": 5, "backgroundColor": "#203040"}] },
        { "name": "Ground", "scale": [20, 12, 1], "components": [{"type": "SpriteRenderer", "sprite": "Image/grey"}] },
        { "name": "Turned", "position": [-5, 2, 0], "rotation": [0, 0, 30],
          "components": [{"type": "SpriteRenderer", "sprite": "Image/red", "sortingOrder": 1}] },
        { "name": "Window", "position": [0, 2, 0], "components": [{"type": "SpriteMask", "sprite": "Image/red"}] },
        { "name": "Masked", "position": [0.5, 2.3, 0], "scale": [1.5, 1.5, 1],
          "components": [{"type": "SpriteRenderer", "sprite": "Image/blue", "sortingOrder": 1,
                          "maskInteraction": "VisibleInsideMask"}] },
        { "name": "Faded", "position": [5, 2, 0],
          "components": [{"type": "SpriteRenderer", "sprite": "Image/blue", "sortingOrder": 1, "color": [1, 1, 1, 0.5],
                          "material": "Materials/Fade"}] },
        { "name": "Gradient", "components": [{"type": "LineRenderer", "sortingOrder": 2,
            "positions": [[-6, -2, 0], [0, -3, 0], [6, -1, 0]], "startWidth": 0.6, "endWidth": 0.2,
            "colorGradient": {"colors": [{"color": [1, 0, 0, 1], "time": 0}, {"color": [0, 1, 1, 0.5], "time": 1}]}}] }
    ] })");
    dir.Write("Materials/Fade.material.json", R"({"shader": "Toystage/Directional Alpha Fade",
        "floats": {"_DirectionalAlphaFadeFade": 0.4, "_DirectionalAlphaFadeInvert": 1}})");
    test::WritePng(dir.path() / "Image/grey.png", 100, 100, {0.5f, 0.5f, 0.5f, 1});
    test::WritePng(dir.path() / "Image/red.png", 200, 100, {1, 0, 0, 1});
    test::WritePng(dir.path() / "Image/blue.png", 200, 150, {0, 0.3f, 1, 0.8f});
    for (const char* size : {"1280x720", "768x1024"}) ExpectSamePicture(dir.path().string(), size, "0.3", dir.path());
}

// Turned sprites of one picture that cover the screen more often over than the GL path hands to
// Mesa's threads at once: each hand-over keeps the drawing order (every sprite half covers the one
// before it, tinted the other way) and loses no sprite. Soft-edged, so that the rasterisers'
// rounding of edges stays small; it adds up where nine sprites lie over one another (38 dB), and
// a sprite lost or out of order is far off.
TEST_F(GpuPicture, OverlappingTurnedSpritesAcrossBatches) {
    test::TempFolder dir;
    std::string objects = R"({ "name": "Main Camera", "position": [0, 0, -10],
        "components": [{"type": "Camera", "orthographicSize": 5, "backgroundColor": "#203040"}] })";
    for (int i = 0; i < 1100; ++i) {
        const float x = -8.5f + 0.39f * float(i % 44), y = -4.5f + 0.36f * float(i / 44);
        objects +=
            R"(, { "name": "s", "rotation": [0, 0, )" + std::to_string(i % 90) + R"(], "position": [)" +
            std::to_string(x) + ", " + std::to_string(y) +
            R"(, 0], "scale": [3, 3, 1], "components": [{"type": "SpriteRenderer", "sprite": "Image/spot", "sortingOrder": )" +
            std::to_string(i) + R"(, "color": )" + (i % 2 ? "[1, 0.2, 0, 1]" : "[0, 0.3, 1, 1]") + "}] }";
    }
    dir.Write("stage.json", R"({ "objects": [ )" + objects + " ] }");
    test::WritePng(dir.path() / "Image/spot.png", 60, 60, [](int x, int y) {
        const float dx = (float(x) - 29.5f) / 30, dy = (float(y) - 29.5f) / 30;
        return Color{1, 1, 1, std::max(0.f, 1 - std::sqrt(dx * dx + dy * dy))};
    });
    ExpectSamePicture(dir.path().string(), "1280x720", "0.1", dir.path(), {4.0, 0.003});
}

// The render benchmark's scene (bench/raw/BenchScene.h), the same on both paths: a thousand
// turned, scaled, tinted, half-clear sprites over one another and a hundred gradient lines, more
// vertices than the GL path sends to the driver at once. The lines are 3.6 pixels wide, and the
// two rasterisers cover their edge pixels differently, a good part of each line: what stays
// below these bounds is the same scene, a batch lost or out of order is not.
TEST_F(GpuPicture, TheRenderBenchmarksScene) {
    test::TempFolder dir;
    std::string objects = R"({ "name": "Main Camera", "position": [0, 0, -10],
        "components": [{"type": "Camera", "orthographicSize": 5, "backgroundColor": "#101020"}] })";
    bench::Lcg rng;
    const auto number = [](float v) { return std::to_string(v); };
    for (int i = 0; i < 1000; ++i) {
        const bench::SpriteSpec s = bench::SpriteAt(rng);
        objects += R"(, { "name": "s", "position": [)" + number(s.x) + ", " + number(s.y) +
                   R"(, 0], "rotation": [0, 0, )" + number(s.degrees) + R"(], "scale": [)" + number(s.scale) + ", " +
                   number(s.scale) +
                   R"(, 1], "components": [{"type": "SpriteRenderer", "sprite": "Image/spot", "sortingOrder": )" +
                   std::to_string(i) + R"(, "color": [)" + number(s.r) + ", " + number(s.g) + ", " + number(s.b) +
                   ", " + number(s.a) + "]}] }";
    }
    for (int i = 0; i < 100; ++i) {
        std::string points;
        for (int k = 0; k < bench::kLinePoints; ++k) {
            float x, y;
            bench::LinePoint(i, 100, k, x, y);
            points += (k ? ", [" : "[") + number(x) + ", " + number(y) + ", 0]";
        }
        objects +=
            R"(, { "name": "l", "components": [{"type": "LineRenderer", "sortingOrder": 1000, "positions": [)" +
            points +
            R"(], "startWidth": 0.05, "endWidth": 0.05, "colorGradient": {"colors": [{"color": [1, 0.2, 1, 1], "time": 0}, {"color": [1, 1, 0, 1], "time": 1}]}}] })";
    }
    dir.Write("stage.json", R"({ "objects": [ )" + objects + " ] }");
    std::filesystem::create_directories(dir.path() / "Image");
    SDL_Surface* picture = bench::MakePicture();
    ASSERT_EQ(IMG_SavePNG(picture, (dir.path() / "Image/spot.png").c_str()), 0);
    SDL_FreeSurface(picture);
    ExpectSamePicture(dir.path().string(), "1280x720", "0.1", dir.path(), {13.0, 0.1});
}

// Sprites scaled a million times: SDL's software triangles read outside the picture when given
// them whole. Cut to the screen, each shows the one texel that covers it, up to its edges.
TEST(HugeSprites, ShowTheTexelThatCoversTheScreenUpToTheirEdges) {
    test::TempFolder dir;
    // 72 pixels a world unit at 1280x720. The upright one ends at the screen's middle; the turned
    // one's left edge runs through (3, 0), turned 30 degrees; the third is far to the right.
    dir.Write("stage.json", R"({ "objects": [
        { "name": "Main Camera", "position": [0, 0, -10],
          "components": [{"type": "Camera", "orthographicSize": 5, "backgroundColor": "#203040"}] },
        { "name": "Upright", "position": [-10000, 5000, 0], "scale": [1e6, 1e6, 1],
          "components": [{"type": "SpriteRenderer", "sprite": "Image/quarters"}] },
        { "name": "Turned", "position": [6163.2539, 9330.127, 0], "rotation": [0, 0, 30], "scale": [1e6, 1e6, 1],
          "components": [{"type": "SpriteRenderer", "sprite": "Image/quarters"}] },
        { "name": "Far", "position": [1e7, 0, 0], "scale": [1e6, 1e6, 1],
          "components": [{"type": "SpriteRenderer", "sprite": "Image/quarters"}] }
    ] })");
    // Red, green above; blue, yellow below.
    test::WritePng(dir.path() / "Image/quarters.png", 2, 2, [](int x, int y) {
        return y == 0 ? (x == 0 ? Color{1, 0, 0, 1} : Color{0, 1, 0, 1})
                      : (x == 0 ? Color{0, 0, 1, 1} : Color{1, 1, 0, 1});
    });
    const std::string shot = (dir.path() / "shot.png").string();
    const test::ProgramRun run = RunProgram(
        {"--headless", "--size", "1280x720", "--seconds", "0.1", "--screenshot", "0.1:" + shot, dir.path().string()});
    ASSERT_EQ(run.status, 0) << run.output;
    Shot s(shot);
    ASSERT_TRUE(s.ok());
    const test::Rgb yellow{255, 255, 0}, blue{0, 0, 255}, ground{0x20, 0x30, 0x40};
    struct Point {
        int x, y;
        test::Rgb want;
    };
    // The turned edge: x = 856 - 0.577 (360 - y) pixels from the top-left.
    for (const Point p :
         {Point{2, 2, yellow}, Point{630, 360, yellow}, Point{636, 717, yellow}, Point{650, 360, ground},
          Point{1279, 0, blue}, Point{1279, 719, blue}, Point{845, 360, ground}, Point{867, 360, blue},
          Point{665, 52, ground}, Point{692, 52, blue}, Point{1040, 700, ground}, Point{1065, 700, blue}})
        EXPECT_TRUE(s.Near(p.x, p.y, p.want))
            << p.x << "," << p.y << ": " << s.At(p.x, p.y).r << " " << s.At(p.x, p.y).g << " " << s.At(p.x, p.y).b;
    if (GpuPathAvailable()) ExpectSamePicture(dir.path().string(), "1280x720", "0.1", dir.path());
}

}  // namespace
}  // namespace ts
