// The toystage program end to end, headless: what a frame shows at a known moment, what the
// mixer produced, input scripts through the finger's path, and its exit statuses.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>

#include "MediaFiles.h"
#include "Program.h"
#include "Shot.h"
#include "platform/content/TempFolder.h"

namespace ts {
namespace {

using test::Rgb;
using test::RunProgram;
using test::Shot;
using test::TempFolder;

// An orthographic size of 5 is half the height seen, so the view is 10 world units high. On the
// default 1280 × 720 picture that makes 72 pixels a unit, the number behind most pixel positions
// below.
constexpr const char* kCamera =
    R"({ "name": "Main Camera", "position": [0, 0, -10],
         "components": [{"type": "Camera", "orthographicSize": 5, "backgroundColor": "#000080"}] })";

// kBackground is the camera's #000080 in bytes. The two must change together, or every check for
// bare background fails.
constexpr Rgb kBackground{0, 0, 128}, kRed{255, 0, 0}, kGreen{0, 255, 0};

// The camera is always followed by a comma, so `objects` must hold at least one JSON object, with
// commas between several.
std::string Stage(const std::string& objects) {
    return std::string(R"({ "objects": [ )") + kCamera + ", " + objects + " ] }";
}

// One red square away from the middle, checked at its centre, inside it, beside it and at the
// middle of the screen.
TEST(Program, ASpriteShowsWhereTheCameraPutsIt) {
    TempFolder dir;
    dir.Write("stage.json", Stage(R"({ "name": "Box", "position": [3, 2, 0],
                                      "components": [{"type": "SpriteRenderer", "sprite": "Image/red"}] })"));
    test::WritePng(dir.path() / "Image/red.png", 100, 100, {1, 0, 0, 1});  // 1 world unit at 100 pixels a unit
    const std::string png = (dir.path() / "shot.png").string();
    // The argument is the moment in seconds, a colon, then the file. With no --seconds given, the
    // run still reaches the moment of the screenshot.
    test::ProgramRun run = RunProgram({"--headless", "--screenshot", "0.5:" + png, dir.path().string()});
    ASSERT_EQ(run.status, 0) << run.output;
    Shot shot(png);
    ASSERT_TRUE(shot.ok());
    ASSERT_EQ(shot.width(), 1280);
    // 720 pixels show 10 world units: 72 pixels a unit, (3, 2) at (640 + 216, 360 - 144).
    EXPECT_TRUE(shot.Near(856, 216, kRed));
    // The square is 72 pixels wide, so it reaches 36 from its centre: 30 is still inside, and 45
    // in the next check is outside.
    EXPECT_TRUE(shot.Near(856 - 30, 216 + 30, kRed));
    EXPECT_TRUE(shot.Near(856 + 45, 216, kBackground));
    // This would be red if the object's position were ignored.
    EXPECT_TRUE(shot.Near(640, 360, kBackground));
}

// Where the screen is narrower than the stage, the camera must show more height rather than cut
// off the sides. Five sizes cover phones, tablets and the default, and the red squares 8 units
// left and right of the middle must be where the scale puts them.
TEST(Program, PhonesAndTabletsEitherWayUpSeeTheWholeStage) {
    TempFolder dir;
    // A stage laid out 17.78 units wide (16:9 at 10 high), with something at either edge.
    dir.Write("stage.json", R"({ "objects": [
        { "name": "Main Camera", "position": [0, 0, -10], "components": [{"type": "Camera",
          "orthographicSize": 5, "minVisibleWidth": 17.78, "backgroundColor": "#000080"}] },
        { "name": "Left", "position": [-8, 0, 0], "components": [{"type": "SpriteRenderer", "sprite": "Image/red"}] },
        { "name": "Right", "position": [8, 0, 0], "components": [{"type": "SpriteRenderer", "sprite": "Image/red"}] } ] })");
    test::WritePng(dir.path() / "Image/red.png", 100, 100, {1, 0, 0, 1});
    // The first pair is written with its type so that the braces after it can be read as pairs
    // too.
    for (auto [w, h] : {std::pair{1688, 780}, {780, 1688}, {1024, 768}, {768, 1024}, {1280, 720}}) {
        const std::string png = (dir.path() / "shot.png").string();
        test::ProgramRun run = RunProgram({"--headless", "--size", std::to_string(w) + "x" + std::to_string(h),
                                           "--screenshot", "0.1:" + png, dir.path().string()});
        ASSERT_EQ(run.status, 0) << run.output;
        Shot shot(png);
        ASSERT_TRUE(shot.ok());
        ASSERT_EQ(shot.width(), w);
        // The smaller scale wins. For 1688 × 780 it is min(78, 94.9) = 78, set by the height; for
        // 780 × 1688 it is min(168.8, 43.9) = 43.9, set by the width.
        const float unit = std::min(float(h) / 10, float(w) / 17.78f);  // pixels a world unit
        for (float side : {-1.f, 1.f}) {
            // The centre of the square at x -8 or 8. On 1024 × 768 the unit is 57.6 pixels, so the
            // left one is at 512 - 460.7, which is pixel 51.
            const int x = int(float(w) / 2 + side * 8 * unit);
            EXPECT_TRUE(shot.Near(x, h / 2, kRed)) << w << "x" << h << " at " << x;
            EXPECT_TRUE(shot.Near(x + int(side * unit), h / 2, kBackground)) << w << "x" << h;
        }
    }
}

// Two effects in one picture. The sprite's material fades it out across its width, and the line's
// colour has a red of 2, beyond what a screen can show. The expected {255, 159, 128} is that
// colour divided by 2, (1, 0.25, 0), mixed half and half with white: (1, 0.625, 0.5).
TEST(Program, AFadingSpriteAndAGlowingLineShowAsTheirVerticesSay) {
    TempFolder dir;
    dir.Write("stage.json", Stage(R"(
        { "name": "Blade", "position": [0, 2, 0],
          "components": [{"type": "SpriteRenderer", "sprite": "Image/red", "material": "Materials/Fade"}] },
        { "name": "Glow", "components": [{"type": "LineRenderer", "positions": [[-5, -2, 0], [5, -2, 0]],
            "startWidth": 0.5, "endWidth": 0.5,
            "colorGradient": {"colors": [{"color": [2, 0.5, 0, 1], "time": 0}, {"color": [2, 0.5, 0, 1], "time": 1}]}}] })"));
    dir.Write("Materials/Fade.material.json", R"({"shader": "Toystage/Directional Alpha Fade",
        "floats": {"_DirectionalAlphaFadeFade": 0.5, "_DirectionalAlphaFadeInvert": 1}})");
    // The sprite is centred at (640, 216) and reaches 72 pixels to either side, so the checks at
    // 65 lie just inside its two ends.
    test::WritePng(dir.path() / "Image/red.png", 200, 100, {1, 0, 0, 1});  // 144 x 72 pixels on the screen
    const std::string png = (dir.path() / "shot.png").string();
    test::ProgramRun run = RunProgram({"--headless", "--screenshot", "0.2:" + png, dir.path().string()});
    ASSERT_EQ(run.status, 0) << run.output;
    Shot shot(png);
    ASSERT_TRUE(shot.ok());
    // Half faded from the right, starting at the left edge: the left end shows, the right does not.
    EXPECT_TRUE(shot.Near(640 - 65, 216, kRed));
    // Still within the sprite's rectangle: the background shows here only because of the fade.
    EXPECT_TRUE(shot.Near(640 + 65, 216, kBackground));
    // Twice as bright as red reads as red washed towards white, not as plain red.
    EXPECT_TRUE(shot.Near(640, 360 + 144, {255, 159, 128}, 8));
}

// The blade's light area (8 units wide, from x -4 to 4) and its four slide buttons under it: a
// finger put down on the first button and slid over the next two lights the area from its left
// edge, further at each button (fade 0.75, 0.5, 0.25), in the window as headless.
TEST(Program, TheBladesLightFollowsAFingerAlongItsButtons) {
    TempFolder dir;
    std::string buttons;
    // The buttons stand at x -3, -1, 1 and 3, each 2 units wide, so they touch and cover -4 to 4
    // without a gap. Their values are 0.75, 0.5, 0.25 and 0. Each one starts with a comma because
    // it is appended after the Light child.
    for (int i = 0; i < 4; ++i)
        buttons += R"(, { "name": "B)" + std::to_string(i) + R"(", "position": [)" + std::to_string(2 * i - 3) +
                   R"(, 0, 0], "components": [{"type": "BoxCollider2D", "size": [2, 1]}, {"type": "TbButton",
                   "selfIndex": )" +
                   std::to_string(i) + R"(, "selfValue": )" + std::to_string(0.75 - 0.25 * i) + "}] }";
    dir.Write("stage.json", std::string(R"({ "objects": [
        { "name": "Main Camera", "position": [0, 0, -10], "components": [
            {"type": "Camera", "orthographicSize": 5, "backgroundColor": "#000080"}, {"type": "Physics2DRaycaster"}] },
        { "name": "Sound", "components": [{"type": "AudioSource"}, {"type": "SoundManager", "audioSourceBgm": "Sound"}] },
        { "name": "Blade", "components": [{"type": "Xtb", "lightAreaSr": "Blade/Light"}], "children": [
            { "name": "Light", "scale": [4, 1, 1],
              "components": [{"type": "SpriteRenderer", "sprite": "Image/red", "material": "Materials/Light"}] })" +
                                        buttons + "]} ] }"));
    dir.Write("Materials/Light.material.json", R"({"shader": "Toystage/Directional Alpha Fade",
        "floats": {"_DirectionalAlphaFadeFade": 3.8}})");
    // The finger moves at 0.1, 0.3 and 0.5 seconds, and each screenshot comes 0.1 seconds after a
    // move, so a frame showing the new fade has been drawn by then. The fourth button is never
    // touched.
    dir.Write("script.txt", "at 0.1\npress world -3 0\nat 0.3\nmove world -1 0\nat 0.5\nmove world 1 0\n");
    // The picture is 2 × 1 units. The light's scale of 4 makes it 8 units wide, or 576 pixels,
    // from x 352 to 928.
    test::WritePng(dir.path() / "Image/red.png", 200, 100, {1, 0, 0, 1});
    // One way to run the same stage: the extra arguments and the environment that goes with them.
    struct Backend {
        std::vector<std::string> args, env;
    };
    const Backend backends[] = {
        {{"--headless"}, {}},
        {{},
         {"SDL_VIDEODRIVER=offscreen", "SDL_RENDER_DRIVER=software", "SDL_FRAMEBUFFER_ACCELERATION=0",
          "SDL_AUDIODRIVER=dummy"}},
    };
    // Red or not, a third of the way down the area, at fractions 0.03, 0.35, 0.65 and 0.97 across.
    const std::vector<bool> lit[] = {
        {true, false, false, false}, {true, true, false, false}, {true, true, true, false}};
    // Both ways are held to the same table `lit`, which has one row for each screenshot and one
    // column for each place across.
    for (const Backend& b : backends) {
        std::vector<std::string> args = b.args;
        for (const char* at : {"0.2", "0.4", "0.6"})
            args.insert(args.end(), {"--screenshot", std::string(at) + ":" + (dir.path() / at).string() + ".png"});
        // The run ends at 0.7 seconds, after the last screenshot; one asked for past the end is
        // refused as a usage error.
        args.insert(args.end(),
                    {"--seconds", "0.7", "--script", (dir.path() / "script.txt").string(), dir.path().string()});
        test::ProgramRun run = RunProgram(args, {}, b.env);
        ASSERT_EQ(run.status, 0) << run.output;
        // Counts the screenshots in the order of the loop and picks the row of `lit`.
        int shot = 0;
        for (const char* at : {"0.2", "0.4", "0.6"}) {
            Shot picture(dir.path() / (std::string(at) + ".png"));
            ASSERT_TRUE(picture.ok());
            // The places fall between the edges of the lit part. A fade of 0.75 lights the first
            // quarter, so only 0.03 is red; 0.5 lights half and adds 0.35; 0.25 lights three
            // quarters and adds 0.65. At 0.97 it stays dark throughout.
            const float across[] = {0.03f, 0.35f, 0.65f, 0.97f};
            for (int i = 0; i < 4; ++i)
                EXPECT_TRUE(picture.Near(int(640 - 288 + across[i] * 576), 348, lit[shot][i] ? kRed : kBackground))
                    << (b.args.empty() ? "window" : "headless") << " at " << at << " s, " << across[i] << " across";
            ++shot;
        }
    }
}

// The same stage drawn both ways must agree in every pixel. The box is turned and half transparent
// so that slanted edges and blending are compared too, not just flat areas.
TEST(Program, AWindowShowsWhatHeadlessShows) {
    TempFolder dir;
    dir.Write("stage.json", Stage(R"({ "name": "Box", "position": [-2, 1, 0], "rotation": [0, 0, 30],
                                      "components": [{"type": "SpriteRenderer", "sprite": "Image/red"}] })"));
    test::WritePng(dir.path() / "Image/red.png", 100, 50, {1, 0, 0, 0.5f});
    const std::string window = (dir.path() / "window.png").string(), headless = (dir.path() / "headless.png").string();
    // SDL's invisible window, drawn by the software renderer as a window on Xvfb would be (its
    // surface shown without OpenGL, which has nothing to show it on).
    test::ProgramRun run = RunProgram({"--seconds", "0.5", "--screenshot", "0.3:" + window, dir.path().string()}, {},
                                      {"SDL_VIDEODRIVER=offscreen", "SDL_RENDER_DRIVER=software",
                                       "SDL_FRAMEBUFFER_ACCELERATION=0", "SDL_AUDIODRIVER=dummy"});
    ASSERT_EQ(run.status, 0) << run.output;
    // The same length and the same moment as the window's run, so both pictures show the same
    // frame.
    run = RunProgram({"--headless", "--seconds", "0.5", "--screenshot", "0.3:" + headless, dir.path().string()});
    ASSERT_EQ(run.status, 0) << run.output;
    Shot a(window), b(headless);
    ASSERT_TRUE(a.ok() && b.ok());
    // Pixels of one picture are looked up in the other by the same x and y, so differing widths
    // stop the test here.
    ASSERT_EQ(a.width(), b.width());
    // Differences are counted and checked once, as a failure for each pixel could print hundreds
    // of thousands of messages.
    int differing = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) differing += !a.Near(x, y, b.At(x, y), 0);
    // The tolerance above is 0: being off by a single step in one channel counts as a difference.
    EXPECT_EQ(differing, 0);
    // Two pictures without the box would also be equal, so its centre is checked as well. Half of
    // red 255 is 128, and half of the background's blue 128 is 64.
    EXPECT_TRUE(b.Near(640 - 144, 360 - 72, {128, 0, 64}, 8));  // half-transparent red over the blue
}

// A 4:3 video on a 16:9 screen, in the two modes that keep its shape. Covering makes it 1280 × 960
// and cuts it off above and below; fitting makes it 960 × 720, from x 160 to 1120, with the
// background at either side.
TEST(Program, APlayingVideoCoversTheStageWithItsAspectKept) {
    struct Case {
        const char* mode;
        bool barsAtTheSides;
    };
    for (const Case c : {Case{"cover", false}, Case{"fit", true}}) {
        TempFolder dir;
        dir.Write("stage.json", Stage(std::string(R"({ "name": "Screen", "components": [{"type": "VideoPlayer",
            "clip": "Video/green", "playOnActivate": true, "renderMode": ")") +
                                      c.mode + R"("}] })"));
        test::MediaSpec spec;
        // 24 pictures at the default 12 a second. The screenshot at 1 second falls in the middle,
        // well away from the start and the end.
        spec.frames = 24;  // 2 s, 4:3
        ASSERT_EQ(test::WriteMedia(dir.path() / "Video/green.mp4", spec), "");
        const std::string png = (dir.path() / "shot.png").string();
        test::ProgramRun run = RunProgram({"--headless", "--screenshot", "1:" + png, dir.path().string()});
        ASSERT_EQ(run.status, 0) << run.output;
        Shot shot(png);
        ASSERT_TRUE(shot.ok());
        // The wide tolerance of 40 allows for the loss of colour in H.264, which does not bring
        // back pure green exactly.
        EXPECT_TRUE(shot.Near(640, 360, kGreen, 40)) << c.mode;
        // Close to the top edge: in both modes the video fills the full height.
        EXPECT_TRUE(shot.Near(640, 5, kGreen, 40)) << c.mode;
        // 4:3 fitted into 16:9 leaves 160 pixels on either side.
        EXPECT_EQ(shot.Near(80, 360, kBackground), c.barsAtTheSides) << c.mode;
        // 40 pixels inside the left edge of the fitted video, so the bar must end before here.
        EXPECT_TRUE(shot.Near(200, 360, kGreen, 40)) << c.mode;
    }
}

// --busy-out: the stretch in which the video played, for the silence check to hold the sound
// against; nothing after it.
TEST(Program, ThePlayingVideoIsWrittenAsABusyStretch) {
    // The video lasts 1 second and the run 2, so the stretch has to end with the video and not
    // with the run.
    TempFolder dir;
    dir.Write("stage.json", Stage(R"({ "name": "Screen", "components": [{"type": "VideoPlayer",
        "clip": "Video/green", "playOnActivate": true}] })"));
    test::MediaSpec spec;
    spec.frames = 12;  // 1 s
    ASSERT_EQ(test::WriteMedia(dir.path() / "Video/green.mp4", spec), "");
    const std::string busy = (dir.path() / "busy.txt").string();
    test::ProgramRun run = RunProgram({"--headless", "--seconds", "2", "--busy-out", busy, dir.path().string()});
    ASSERT_EQ(run.status, 0) << run.output;
    std::ifstream in(busy);
    std::string comment, what;
    double from = -1, to = -1;
    // The file opens with one comment line starting with '#'. After it comes a line for each
    // stretch: its start, its end and what was busy.
    ASSERT_TRUE(std::getline(in, comment));
    EXPECT_EQ(comment[0], '#');
    ASSERT_TRUE(in >> from >> to >> what);
    // At 60 frames a second the tolerance of 0.05 is three frames, for a start or an end noticed a
    // little late.
    EXPECT_NEAR(from, 0, 0.05);
    EXPECT_NEAR(to, 1, 0.05);
    EXPECT_EQ(what, "video");
    // Another number here would mean a second stretch.
    EXPECT_FALSE(in >> from);

    run = RunProgram(
        {"--headless", "--busy-out", (dir.path() / "no/such/folder/busy.txt").string(), dir.path().string()});
    // The folder in that path does not exist. The run must fail and name the file, so that a lost
    // result is not taken for a quiet stage.
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.output.find("busy.txt: it cannot be written"), std::string::npos) << run.output;
}

// A canvas with a button that plays a sound, a slider and a caption.
std::string UiStage() {
    // Scripts and expectations find these objects by path, such as Canvas/Play and Canvas/Volume,
    // so the names matter. The caption is 200 high around the middle, and the button and the
    // slider are centred 300 above and below it, so neither is covered.
    return Stage(R"(
      { "name": "Speaker", "components": [{"type": "AudioSource", "clip": "Audio/tone"}] },
      { "name": "Canvas", "rect": {}, "components": [{"type": "Canvas"}, {"type": "GraphicRaycaster"}],
        "children": [
          { "name": "Play", "rect": {"anchoredPosition": [0, 300], "sizeDelta": [200, 100]},
            "components": [{"type": "Image"}, {"type": "Button", "onClick": [{"target": "Speaker", "op": "Play"}]}] },
          { "name": "Volume", "rect": {"anchoredPosition": [0, -300], "sizeDelta": [600, 60]},
            "components": [{"type": "Image", "color": "#404040"}, {"type": "Slider"}] },
          { "name": "Caption", "rect": {"sizeDelta": [1600, 200]},
            "components": [{"type": "RichText", "text": "<b>变身</b> <color=#ff0000>Ready</color>", "fontSize": 80,
                            "alignment": "MiddleCenter", "color": "#ffffff"}] } ] })");
}

// The sound data of a 16-bit WAV file with the plain 44-byte header, left and right samples in
// turn. A file that is missing or no longer than its header gives an empty list.
std::vector<int16_t> Samples(const std::filesystem::path& wav) {
    std::ifstream in(wav, std::ios::binary);
    // The extra parentheses keep this from being read as the declaration of a function.
    std::string bytes((std::istreambuf_iterator<char>(in)), {});
    std::vector<int16_t> out(bytes.size() > 44 ? (bytes.size() - 44) / 2 : 0);
    if (!out.empty()) std::memcpy(out.data(), bytes.data() + 44, out.size() * 2);
    return out;
}

// Clicks the button at 1 second and listens to the recorded mix in three parts: before the click,
// during the half-second tone and after it.
TEST(Program, AClickedButtonIsHeardFromItsMomentOn) {
    TempFolder dir;
    dir.Write("stage.json", UiStage());
    // No leading silence, so the sound file itself adds no delay between the click and the tone.
    test::WriteWav(dir.path() / "Audio/tone.wav", 0, 0.5);
    dir.Write("script.txt", "wait 1\nclick Canvas/Play\n");
    const std::string wav = (dir.path() / "out.wav").string();
    test::ProgramRun run = RunProgram({"--headless", "--seconds", "2", "--script", (dir.path() / "script.txt").string(),
                                       "--audio-out", wav, dir.path().string()});
    ASSERT_EQ(run.status, 0) << run.output;
    std::vector<int16_t> s = Samples(wav);
    const int rate = 44100;
    // Two samples make one moment of stereo, hence the division by 2 before the rate. It also
    // makes sure there is enough sound before the parts below are indexed.
    ASSERT_NEAR(double(s.size()) / 2 / rate, 2.0, 0.02);
    // The largest sample, of either sign and on either channel, between two times. A time becomes
    // a whole stereo pair first and is doubled afterwards, so a stretch starts on a left sample:
    // 1.05 seconds is pair 46305, index 92610.
    auto loudest = [&](double from, double to) {
        int peak = 0;
        for (size_t i = size_t(from * rate) * 2; i < size_t(to * rate) * 2; ++i)
            peak = std::max(peak, std::abs(int(s[i])));
        return peak;
    };
    // Exactly 0, since nothing else in the stage makes a sound. Stopping at 0.95 keeps clear of
    // the click itself.
    EXPECT_EQ(loudest(0, 0.95), 0);
    // The tone runs from about 1 to 1.5 seconds, and this stretch lies inside it. 5000 is about
    // 15% of the largest 16-bit sample, enough to tell a tone from noise without fixing the
    // volume.
    EXPECT_GT(loudest(1.05, 1.4), 5000);
    EXPECT_EQ(loudest(1.7, 1.99), 0);  // the half-second tone is over
}

// Pressing the middle of the slider must set it to 0.5, and dragging far to the right must stop at
// 1. The script checks the values itself and a failed one changes the exit status, so status 0
// below covers both.
TEST(Program, AFingerDragsASliderAndTheCaptionShows) {
    TempFolder dir;
    dir.Write("stage.json", UiStage());
    dir.Write("script.txt",
              "press Canvas/Volume   # the middle of the slider\n"
              "wait 0.1\n"
              "expect Canvas/Volume:Slider.value == 0.5\n"
              "release\n"
              "drag Canvas/Volume to screen 1200 100 over 0.5\n"
              "wait 0.1\n"
              "expect Slider.value == 1\n");
    const std::string png = (dir.path() / "shot.png").string();
    // The screenshot at 0.5 seconds is taken while the drag is still going on; the caption does
    // not depend on the slider.
    test::ProgramRun run = RunProgram({"--headless", "--script", (dir.path() / "script.txt").string(), "--screenshot",
                                       "0.5:" + png, dir.path().string()});
    ASSERT_EQ(run.status, 0) << run.output;
    Shot shot(png);
    ASSERT_TRUE(shot.ok());
    int lit = 0, red = 0;  // the caption in the middle: white and red letters on the background
    // Every second pixel in both directions is looked at, 60 rows of 240, in a box around the
    // middle of the screen.
    for (int y = 300; y < 420; y += 2)
        for (int x = 400; x < 880; x += 2) {
            lit += shot.Near(x, y, {255, 255, 255}, 60);
            red += shot.Near(x, y, kRed, 60);
        }
    // A low bar out of 14400 places: it shows that letters of both colours were drawn without
    // depending on the shapes of a font.
    EXPECT_GT(lit, 30);
    EXPECT_GT(red, 30);
}

TEST(Program, AFailedExpectationNamesTheStepAndBothValues) {
    TempFolder dir;
    dir.Write("stage.json", Stage(R"({ "name": "Empty" })"));
    dir.Write("script.txt",
              "wait 0.5\n"
              "expect Camera.orthographicSize == 5\n"
              "expect \"Main Camera:Camera.orthographicSize\" == 4\n");
    const std::string script = (dir.path() / "script.txt").string();
    test::ProgramRun run = RunProgram({"--headless", "--script", script, dir.path().string()});
    // Status 3 is for expectations that did not hold, apart from 1 for a stage that cannot be
    // loaded and 2 for wrong arguments or a bad script.
    EXPECT_EQ(run.status, 3) << run.output;
    EXPECT_NE(run.output.find(script + ":3"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("the value is 5"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("expected 4"), std::string::npos) << run.output;
}

// A table of command lines, each with its exit status and a piece of what it must print. Frames
// come at 60 a second, so 0.1 seconds gives 6 and 0.2 gives 12.
TEST(Program, ExitStatusesSayWhatWentWrong) {
    TempFolder dir;
    dir.Write("ok/stage.json", Stage(R"({ "name": "Empty" })"));
    dir.Write("bad.txt", "wait 1\npinch Canvas\n");
    // Run with --seconds 1, this script never reaches its second line. An expectation that was not
    // reached counts as failed, giving status 3 although the value would be right.
    dir.Write("late.txt", "wait 5\nexpect Camera.orthographicSize == 5\n");
    const std::string ok = (dir.path() / "ok").string();
    // Named stage.json in a folder of its own, so the folder can be given as a stage and the FIFO
    // itself as a script.
    const std::string fifo = (dir.path() / "fifo/stage.json").string();
    std::filesystem::create_directories(dir.path() / "fifo");
    // Readable and writable by its owner, so it is refused for what it is and not for its
    // permissions.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    struct Case {
        std::vector<std::string> args;
        int status;
        const char* says;
    };
    // Of the audio buffers, 500 is not a power of two, while 16384 is one and is still refused:
    // there is an upper limit as well. 256 is accepted.
    const Case cases[] = {
        {{"--version"}, 0, "toystage "},
        {{"--headless", "--seconds", "0.1", ok}, 0, "ran 6 frames"},
        {{"--frobnicate"}, 2, "unknown option --frobnicate"},
        {{"--seconds", "-1"}, 2, "--seconds"},
        {{"--screenshot", "soon.png"}, 2, "--screenshot needs T:FILE.png"},
        {{"--seconds", "1", "--screenshot", "2:late.png"}, 2, "after the end of the run"},
        {{"--size", "0x10"}, 2, "--size"},
        {{"--audio-buffer", "500"}, 2, "--audio-buffer needs a power of two"},
        {{"--audio-buffer", "16384"}, 2, "--audio-buffer needs a power of two"},
        {{"--headless", "--audio-buffer", "256", "--seconds", "0.1", ok}, 0, "ran 6 frames"},
        {{"--headless", "--script", (dir.path() / "bad.txt").string(), ok}, 2, "bad.txt:2: unknown step 'pinch'"},
        {{"--headless", (dir.path() / "nowhere").string()}, 1, "cannot be loaded"},
        {{"--headless", "--seconds", "1", "--script", (dir.path() / "late.txt").string(), ok}, 3, "late.txt:2"},
        {{"--headless", "--size", "1x1", "--seconds", "0.2", ok}, 0, "ran 12 frames"},  // a tiny screen is a screen
        // What is not a regular file is refused at once: a FIFO would block the start forever.
        {{"--headless", "--script", dir.path().string(), ok}, 2, "the input script cannot be read: it is a folder"},
        {{"--headless", "--script", fifo, ok}, 2, "the input script cannot be read: it is not a regular file"},
        {{"--headless", (dir.path() / "fifo").string()}, 1, "stage.json: cannot be read: it is not a regular file"},
    };
    // Checked with EXPECT, so one wrong case does not hide those after it. The first argument
    // labels a failure, so each case needs at least one.
    for (const Case& c : cases) {
        test::ProgramRun run = RunProgram(c.args);
        EXPECT_EQ(run.status, c.status) << c.args[0] << "\n" << run.output;
        EXPECT_NE(run.output.find(c.says), std::string::npos) << c.args[0] << "\n" << run.output;
    }
}

TEST(Program, WithoutADisplayItSuggestsHeadless) {
    TempFolder dir;
    dir.Write("stage.json", Stage(R"({ "name": "Empty" })"));
    // SDL_VIDEODRIVER goes too: set in the surroundings of the test, it could choose a driver that
    // needs no display, and the run would then succeed.
    test::ProgramRun run =
        RunProgram({"--seconds", "0.1", dir.path().string()}, {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"});
    EXPECT_EQ(run.status, 1) << run.output;
    EXPECT_NE(run.output.find("--headless"), std::string::npos) << run.output;
}

// Reads the table that --stats prints, checking that its numbers make sense rather than how large
// they are, since costs differ between machines.
TEST(Program, StatsSayWhatEachPartOfAFrameCost) {
    TempFolder dir;
    dir.Write("stage.json", Stage(R"({ "name": "Empty" })"));
    test::ProgramRun run = RunProgram({"--headless", "--seconds", "0.5", "--stats", dir.path().string()});
    ASSERT_EQ(run.status, 0) << run.output;
    // Half a second at 60 frames a second.
    EXPECT_NE(run.output.find("frame costs over 30 frames:"), std::string::npos) << run.output;
    for (const char* part : {"logic", "draw list", "present", "whole"}) {
        // The two spaces in front are the indent of a row, which keeps a word such as "whole"
        // elsewhere in the output from matching so easily.
        const size_t at = run.output.find(std::string("  ") + part);
        ASSERT_NE(at, std::string::npos) << part << "\n" << run.output;
        double p50 = -1, p99 = -1, most = -1;
        // A row is an indent of 2 and a name padded to 10, so the figures start 12 characters in.
        // The length leaves out those 12 and stops before the line's end.
        const std::string line = run.output.substr(at + 12, run.output.find('\n', at) - at - 12);
        // sscanf returns how many numbers it read; fewer than 3 means the row has another form.
        ASSERT_EQ(std::sscanf(line.c_str(), " p50 %lf ms p99 %lf ms max %lf ms", &p50, &p99, &most), 3) << line;
        // The median cannot exceed the 99th percentile, nor that the maximum. The starting values
        // of -1 fail the first comparison.
        EXPECT_TRUE(0 <= p50 && p50 <= p99 && p99 <= most) << line;
    }
    // The row of allocations is looked for by itself, as it holds counts and would not match the
    // pattern in milliseconds.
    EXPECT_NE(run.output.find("  allocs     p50 "), std::string::npos) << run.output;
    // Without --stats the table must not appear.
    run = RunProgram({"--headless", "--seconds", "0.1", dir.path().string()});
    EXPECT_EQ(run.output.find("frame costs"), std::string::npos) << run.output;
}

// Both pictures are used by two objects, so a report for each use instead of each file would show
// up as a second mention.
TEST(Program, ABrokenPictureIsReportedOnceAndTheRunGoesOn) {
    TempFolder dir;
    // One without a header, found as the stage loads; one whose pixels break, found when drawn.
    dir.Write("stage.json", Stage(R"(
        { "name": "A", "components": [{"type": "SpriteRenderer", "sprite": "Image/broken"},
                                      {"type": "SpriteRenderer", "sprite": "Image/cut"}] },
        { "name": "B", "components": [{"type": "SpriteRenderer", "sprite": "Image/broken"},
                                      {"type": "SpriteRenderer", "sprite": "Image/cut"}] })"));
    // Only the eight bytes of a PNG signature are right; what follows is no header, so not even
    // the picture's size can be read.
    dir.Write("Image/broken.png", "\x89PNG\r\n\x1a\n but nothing after");
    test::WritePng(dir.path() / "Image/whole.png", 64, 64, {1, 1, 1, 1});
    std::filesystem::copy_file(dir.path() / "Image/whole.png", dir.path() / "Image/cut.png");
    // The signature takes 8 bytes and the header chunk 25, together 33. Cutting at 40 keeps the
    // size readable and loses the pixels, so the fault shows only when the picture is decoded.
    std::filesystem::resize_file(dir.path() / "Image/cut.png", 40);
    test::ProgramRun run = RunProgram({"--headless", "--seconds", "0.2", dir.path().string()});
    // A picture that cannot be shown does not stop the run or change its status.
    EXPECT_EQ(run.status, 0) << run.output;
    for (const char* name : {"Image/broken.png", "Image/cut.png"}) {
        const std::string path = (dir.path() / name).string();
        const size_t first = run.output.find(path + ": cannot be decoded");
        EXPECT_NE(first, std::string::npos) << run.output;
        // Searches for the path alone from just after the first report, so a second mention in any
        // other wording is caught too.
        EXPECT_EQ(run.output.find(path, first + 1), std::string::npos) << run.output;
    }
}

}  // namespace
}  // namespace ts
