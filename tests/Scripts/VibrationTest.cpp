// The device's vibration: presses, arrivals and the camera's shakes, as long as the shake is
// strong, none while switched off or where the system has none, the switch kept.
#include <gtest/gtest.h>

#include <cmath>

#include "CameraShake.h"
#include "Morvane.h"
#include "Scripts/DeviceStage.h"
#include "VibrationSwitch.h"
#include "backends/null/NullHaptics.h"
#include "content/Preferences.h"
#include "platform/content/TempFolder.h"
#include "support/StageFixture.h"
#include "ui/Button.h"

namespace fs = std::filesystem;

namespace ts::test {
namespace {

// The switch sits on an object of its own and reaches its toggle by path. The toggle starts on, so
// a run over an empty preferences file vibrates.
const char* kStage = R"({"objects": [
  {"name": "Main Camera", "tag": "MainCamera", "components": [{"type": "Camera"}, {"type": "CameraShake"}]},
  {"name": "Canvas", "rect": {}, "components": [{"type": "Canvas"}], "children": [
    {"name": "Vibrate", "rect": {}, "components": [{"type": "Toggle", "isOn": true}]},
    {"name": "Press", "rect": {}, "components": [{"type": "Button"}]}]},
  {"name": "Settings", "components": [{"type": "VibrationSwitch", "targetToggle": "Canvas/Vibrate"}]}
]})";

// One run over a preferences file, on a system that vibrates unless told otherwise.
struct VibrationRun {
    // The preferences and the system's ability are set before the first step, so the switch
    // already finds them when the stage starts.
    explicit VibrationRun(const fs::path& file, bool offered = true) {
        Preferences::Install(f.stage, file);
        NullHaptics::Of(f.stage)->offered = offered;
        f.stage.Step(Stage::kFixedStep);
    }
    std::vector<int>& pulses() { return NullHaptics::Of(f.stage)->pulses; }
    void Next() { f.stage.Step(Stage::kFixedStep); }
    // Declared first because the references below are taken from its objects.
    StageFixture f{kStage};
    CameraShake& camera = f.Get<CameraShake>("Main Camera");
    Toggle& toggle = f.Get<Toggle>("Canvas/Vibrate");
    Button& button = f.Get<Button>("Canvas/Press");
};

// A fresh folder for each test, while two runs within one test can share the file. The folder
// comes first because the path is built from it.
struct Vibration : ::testing::Test {
    TempFolder dir;
    fs::path file = dir.path() / "preferences.json";
};

TEST_F(Vibration, AShakeIsFeltAsLongAsItIsStrongWithinAShortPulse) {
    // The pulse grows with the amount at 300 ms per unit: 0.05 gives 15, 0.1 gives 30 and 0.2
    // gives 60. At that rate 5 would give 1500, so it is held to the longest pulse. Zero, negative
    // and NaN amounts end at the shortest; NaN needs its own row because every ordered comparison
    // with it is false.
    const struct {
        float amount;
        int ms;
    } cases[] = {{0.05f, 15},
                 {0.1f, 30},
                 {0.2f, 60},
                 {5, Haptics::kLongestMs},
                 {0, Haptics::kShortestMs},
                 {-1, Haptics::kShortestMs},
                 {std::nanf(""), Haptics::kShortestMs}};
    VibrationRun run(file);
    for (const auto& c : cases) {
        run.camera.Toshake(c.amount, 0.1f);
        // Each shake gets its own frame, since within one frame a weaker request is dropped after
        // a stronger one.
        run.Next();
    }
    std::vector<int> expected;
    for (const auto& c : cases) expected.push_back(c.ms);
    EXPECT_EQ(run.pulses(), expected);
}

TEST_F(Vibration, AFrameGivesOnePulseTheStrongestAskedFor) {
    VibrationRun run(file);
    run.button.OnPointerClick({});  // a press that shakes the camera, then a weaker shake
    run.camera.Toshake(0.2f, 2);
    run.camera.Toshake(0.05f, 0.05f);
    run.Next();
    run.button.OnPointerClick({});
    // The press is sent at once, the 60 ms shake outranks it and is sent as well, and the 15 ms
    // shake is dropped. After the step a new frame begins, so the press is felt again although it
    // is weaker than 60.
    EXPECT_EQ(run.pulses(), (std::vector<int>{Haptics::kPressMs, 60, Haptics::kPressMs}));
}

TEST_F(Vibration, SwitchedOffNothingIsFeltAndTheSwitchIsKept) {
    {
        VibrationRun run(file);
        run.toggle.OnPointerClick({});  // off: not felt either
        run.Next();
        run.camera.Toshake(0.1f, 0.1f);
        run.button.OnPointerClick({});
        EXPECT_TRUE(run.pulses().empty());
        // The next run reads the same file, so the save has to be finished before this one ends.
        Preferences::Of(run.f.stage)->WaitForSaves();
    }
    {
        VibrationRun again(file);
        EXPECT_FALSE(again.toggle.isOn());
        again.camera.Toshake(0.1f, 0.1f);
        EXPECT_TRUE(again.pulses().empty());
        again.toggle.OnPointerClick({});  // on again: the switch itself is felt
        EXPECT_EQ(again.pulses(), (std::vector<int>{Haptics::kPressMs}));
        Preferences::Of(again.f.stage)->WaitForSaves();
    }
    // Read by a new Preferences straight from the file, so this checks what was saved and not a
    // value held in memory.
    EXPECT_EQ(Preferences(file).GetInt("Vibration"), 1);
}

TEST(VibrationOnTheDevice, ItsOpeningShakesAndTheHerosArrivalIsFelt) {
    StageFixture f{kDeviceStage, {{"Audio/start.wav"}, {"Audio/Morvane/open.wav"}}};
    NullHaptics& haptics = *NullHaptics::Of(f.stage);
    haptics.offered = true;
    Morvane& device = f.Get<Morvane>("Device");
    f.stage.Step(Stage::kFixedStep);
    // Called directly and not through a button, so no press pulse joins the list. The 1.1 s step
    // leaves time for the opening's shake, whose 15 ms matches an amount of 0.05 in the table
    // above.
    device.PressTop();
    f.stage.Step(1.1);
    device.InitChar();
    EXPECT_EQ(haptics.pulses, (std::vector<int>{15, Haptics::kArrivalMs}));
}

TEST_F(Vibration, WhereTheSystemCannotVibrateTheSwitchIsHiddenAndNothingIsAsked) {
    VibrationRun run(file, false);
    EXPECT_FALSE(run.f.Find("Canvas/Vibrate").activeSelf());
    // A shake and a press both ask for a pulse here, and neither may reach the system.
    run.camera.Toshake(0.1f, 0.1f);
    run.button.OnPointerClick({});
    EXPECT_TRUE(run.pulses().empty());
}

}  // namespace
}  // namespace ts::test
