// The settings that persist: volume, a switch and a music loop, read before the first frame
// and written on change; and the web-address button.
#include <gtest/gtest.h>

#include "OpenWebPage.h"
#include "ToggleAudioLoop.h"
#include "ToggleSaver.h"
#include "VolumeSlider.h"
#include "backends/null/NullOpener.h"
#include "content/Preferences.h"
#include "platform/content/TempFolder.h"
#include "support/StageFixture.h"

namespace fs = std::filesystem;

namespace ts::test {
namespace {

// The slider is authored as 5 to 10 at 7, numbers that differ from the 0.7 and the maximum of 1
// which the first test reads, so a setup that left the authored range alone would fail there. The
// loop is authored as on, which lets a restored "off" be told from an untouched channel.
const char* kStage = R"({"objects": [
  {"name": "Music", "components": [{"type": "AudioSource", "loop": true}]},
  {"name": "Canvas", "rect": {}, "components": [{"type": "Canvas"}], "children": [
    {"name": "Volume", "rect": {}, "components": [
      {"type": "Slider", "minValue": 5, "maxValue": 10, "value": 7},
      {"type": "VolumeSlider", "audioSource": "Music", "volumeSlider": "Canvas/Volume"}]},
    {"name": "Switch", "rect": {}, "components": [{"type": "Toggle"}, {"type": "ToggleSaver", "targetToggle": "Canvas/Switch"}]},
    {"name": "Loop", "rect": {}, "components": [
      {"type": "Toggle"}, {"type": "ToggleAudioLoop", "loopToggle": "Canvas/Loop", "audioSource": "Music"}]},
    {"name": "Web", "rect": {}, "components": [{"type": "OpenWebPage", "url": "https://example.com/help"}]}]}
]})";

// One run of the stage over a preferences file: the store is installed before the first frame.
struct SettingsRun {
    // The members below are built before this body runs, so the stage already exists when the
    // store is installed. The first step must come after Install, because the controls read their
    // stored values as they start.
    explicit SettingsRun(const fs::path& file) {
        Preferences::Install(f.stage, file);
        f.stage.Step(Stage::kFixedStep);
    }
    void Step(double seconds) {
        // Counts steps at sixty to the second. Adding 0.5 before the cast rounds to the nearest
        // whole step: 1 second gives 60 and 0.1 gives 6, and a product that lands a hair under a
        // whole number does not lose a step.
        for (int i = 0; i < int(seconds * 60 + 0.5); ++i) f.stage.Step(Stage::kFixedStep);
    }
    // Dereferences what Of returns, so it may be used only once Install has run.
    Preferences& prefs() { return *Preferences::Of(f.stage); }
    // The file as the next run would read it, once the saves in the background are written.
    Preferences Stored() {
        // The wait comes first, since the new object reads the file from disk. It shares nothing
        // in memory with the running store, which is how a test can see a value that is set but
        // not yet written.
        prefs().WaitForSaves();
        return Preferences(prefs().file());
    }
    // Must stay the first member: the references below are initialised in declaration order and
    // each one looks its component up through f.
    StageFixture f{kStage};
    Slider& slider = f.Get<Slider>("Canvas/Volume");
    AudioSource& music = f.Get<AudioSource>("Music");
    Toggle& toggle = f.Get<Toggle>("Canvas/Switch");
    Toggle& loop = f.Get<Toggle>("Canvas/Loop");
};

// gtest builds a new fixture for each test, so no test sees another's preferences. The folder is
// declared before the path derived from it.
struct Settings : ::testing::Test {
    TempFolder dir;
    fs::path file = dir.path() / "preferences.json";
};

TEST_F(Settings, FirstRunDefaultsThenAChangedVolumeSurvivesAKill) {
    {
        // The inner scope ends this run before the next one opens the same file, so the second run
        // knows nothing but what was written.
        SettingsRun run(file);
        EXPECT_FLOAT_EQ(run.slider.value(), 0.7f);
        EXPECT_FLOAT_EQ(run.slider.maxValue(), 1);
        EXPECT_FLOAT_EQ(run.music.volume, 0.7f);
        EXPECT_FLOAT_EQ(run.prefs().GetFloat("GameVolume"), 0.7f);
        EXPECT_TRUE(run.toggle.isOn());  // no stored state: its design-time one
        EXPECT_TRUE(run.loop.isOn());    // no stored loop: the channel's
        run.Step(1);
        run.slider.SetValue(0.25f);  // the handler: the channel and the store at once...
        EXPECT_FLOAT_EQ(run.music.volume, 0.25f);
        // No step has run since SetValue, so the save delay has not begun to elapse and the file
        // still holds the default stored during the first second.
        EXPECT_FLOAT_EQ(run.Stored().GetFloat("GameVolume"), 0.7f);
        run.Step(VolumeSlider::kSaveDelay + 0.1);  // ...and the file shortly after
        EXPECT_FLOAT_EQ(run.Stored().GetFloat("GameVolume"), 0.25f);
        run.slider.SetValue(0.4f);
        // No step follows the 0.4 either; the write is caused by the deactivation alone, not by
        // the delay.
        run.f.Find("Canvas/Volume").SetActive(false);  // closed before the delay: saved now
        EXPECT_FLOAT_EQ(run.Stored().GetFloat("GameVolume"), 0.4f);
    }
    SettingsRun again(file);
    EXPECT_FLOAT_EQ(again.slider.value(), 0.4f);
    EXPECT_FLOAT_EQ(again.music.volume, 0.4f);
    // Resetting goes to the channel and the store but leaves the slider, so the two differ
    // afterwards: 0.7 is heard while 0.4 is displayed.
    again.f.Get<VolumeSlider>("Canvas/Volume").ResetToDefault();
    EXPECT_FLOAT_EQ(again.music.volume, 0.7f);
    EXPECT_FLOAT_EQ(again.slider.value(), 0.4f);  // the slider is not moved
    EXPECT_FLOAT_EQ(again.prefs().GetFloat("GameVolume"), 0.7f);
}

TEST_F(Settings, AStoredVolumeOutsideTheRangeIsClamped) {
    for (float stored : {-3.f, 7.5f}) {
        // The temporary store is gone at the end of this statement and the run below reads the
        // same file, so the value has to be on disk by then. The second pass overwrites what the
        // first left.
        Preferences(file).SetFloat("GameVolume", stored);
        SettingsRun run(file);
        // -3 becomes 0 and 7.5 becomes 1. The corrected number is expected in the store as well as
        // on the channel, so the bad value does not stay behind.
        const float expected = stored < 0 ? 0.f : 1.f;
        EXPECT_FLOAT_EQ(run.music.volume, expected) << stored;
        EXPECT_FLOAT_EQ(run.prefs().GetFloat("GameVolume"), expected) << stored;
    }
}

TEST_F(Settings, TheSwitchAndTheLoopAreStoredAndRestored) {
    {
        SettingsRun run(file);
        // Nothing is stepped between these changes and the read of the file: unlike the volume,
        // the two switches are saved without a delay.
        run.toggle.SetIsOn(false);
        EXPECT_TRUE(run.f.log.Contains(LogLevel::info, "Toggle状态已保存: False"));
        run.loop.SetIsOn(false);
        EXPECT_FALSE(run.music.loop);
        Preferences stored = run.Stored();  // each is on its way to the disk at once
        // The fallback of -1 separates a stored "off", which is 0, from a key that was never
        // written.
        EXPECT_EQ(stored.GetInt("ToggleState", -1), 0);
        EXPECT_EQ(stored.GetInt("LoopToggleState", -1), 0);
    }
    {
        SettingsRun run(file);
        EXPECT_FALSE(run.toggle.isOn());
        EXPECT_FALSE(run.loop.isOn());
        // The stage authors this channel with looping on, so false can only come from the restored
        // setting.
        EXPECT_FALSE(run.music.loop);
        auto& saver = run.f.Get<ToggleSaver>("Canvas/Switch");
        // Saving by hand just before clearing makes sure there is a key to remove, and the check
        // then reads the file rather than the store in memory.
        saver.ManualSaveToggleState();
        EXPECT_TRUE(run.f.log.Contains(LogLevel::info, "手动保存完成，状态: False"));
        saver.ClearSavedState();
        EXPECT_TRUE(run.f.log.Contains(LogLevel::info, "已清除保存的Toggle状态"));
        EXPECT_FALSE(run.Stored().HasKey("ToggleState"));
    }
    SettingsRun run(file);
    EXPECT_TRUE(run.toggle.isOn());  // cleared: back to its design-time state
}

TEST_F(Settings, ARemovedLoopControlNoLongerListensAndTheOthersStill) {
    SettingsRun run(file);
    int heard = 0;
    // The test's own listener is the control: one call heard proves that the toggle still
    // announces its change after the component is gone.
    run.loop.onValueChanged.AddListener([&](const Value&) { ++heard; });
    run.f.stage.Destroy(run.f.Find("Canvas/Loop").GetComponent<ToggleAudioLoop>());
    // Six steps pass before the toggle changes, so that the removal has taken effect by then.
    run.Step(0.1);
    run.loop.SetIsOn(false);
    EXPECT_EQ(heard, 1);
    EXPECT_TRUE(run.music.loop);
    // The key is absent altogether, so neither the change nor the start of the run, which merely
    // took over the channel's loop, has stored one.
    EXPECT_FALSE(run.prefs().HasKey("LoopToggleState"));
}

TEST(OpenWebPage, OnlyWebAddressesAreHandedOver) {
    StageFixture f{kStage};
    auto& web = f.Get<OpenWebPage>("Canvas/Web");
    // Two entries use a scheme other than the web's; the other three are https addresses spoiled
    // by a space, a double quote and a line break.
    const char* refused[] = {"file:///etc/passwd", "https://example.com/a b", "https://example.com/\"x",
                             "https://example.com/a\nb", "javascript:alert(1)"};
    web.Open();
    for (const char* url : refused) {
        web.url = url;
        web.Open();
    }
    for (const char* blank : {"", "  \t"}) {
        web.url = blank;
        // Cleared on each pass, so the warning for the second blank cannot be satisfied by the one
        // logged for the first.
        f.log.Clear();
        web.Open();
        EXPECT_TRUE(f.log.Contains(LogLevel::warning, "URL为空！"));
    }
    // Open was called eight times: once with the authored address, five times with refused ones
    // and twice with blanks. Comparing the whole list shows that just the first call got through.
    EXPECT_EQ(NullOpener::Of(f.stage)->opened, std::vector<std::string>{"https://example.com/help"});
    EXPECT_EQ(OpenWebPage().url, OpenWebPage::kDefaultUrl);
}

}  // namespace
}  // namespace ts::test
