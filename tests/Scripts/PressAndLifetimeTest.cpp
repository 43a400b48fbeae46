/*
 * Tests the timing of three small components by stepping whole frames: a button that tells long
 * presses from short ones, an effect that hides or destroys its object after waitTime, and one
 * that fires an animator trigger on creation. Sixty frames make a second, so several frame counts
 * are chosen to fall just before or after a deadline. Presses go through the pointer backend and
 * must hit the button on the stage.
 */
#include <gtest/gtest.h>

#include <memory>

#include "DestoryEffect.h"
#include "LongPressItem.h"
#include "SetMaskAni.h"
#include "anim/TriggerLog.h"
#include "backends/null/NullInput.h"
#include "support/StageFixture.h"

namespace ts::test {
namespace {

// Presses in world space need this pair: a raycaster on the camera and a collider on the button,
// which sits at the origin.
constexpr const char* kPressStage = R"({"objects": [
  {"name": "Main Camera", "tag": "MainCamera", "position": [0, 0, -10],
   "components": [{"type": "Camera", "orthographicSize": 5}, {"type": "Physics2DRaycaster"}]},
  {"name": "Button", "components": [{"type": "BoxCollider2D"}, {"type": "LongPressItem"}]}]})";

class LongPress : public ::testing::Test {
protected:
    LongPress() {
        item = &f.Get<LongPressItem>("Button");
        item->onShortPress.AddListener([this](const Value&) { fired.push_back("short"); });
        item->onLongPress.AddListener([this](const Value&) { fired.push_back("long"); });
        Frame();
    }
    void Frame(int n = 1) {
        for (int i = 0; i < n; ++i) f.stage.Step(Stage::kFixedStep);
    }
    NullPointer& pointer() { return NullPointer::Of(f.stage); }
    StageFixture f{kPressStage};
    LongPressItem* item;
    std::vector<std::string> fired;
};

TEST_F(LongPress, FiresTheLongHookAtTheFrameTheHoldReachesTheDurationAndNothingOnRelease) {
    ASSERT_TRUE(pointer().PressWorld({0, 0, 0}));
    Frame();  // the press lands
    const float start = float(f.stage.clock().time());
    // Goes on while the frame to come would still fall short of longPressDuration, so the step
    // after the loop is the very one that reaches it. The 1e-6 absorbs rounding in the float
    // times.
    while (float(f.stage.clock().time()) + float(Stage::kFixedStep) - start < item->longPressDuration - 1e-6f) {
        Frame();
        ASSERT_TRUE(fired.empty()) << "too early, at " << f.stage.clock().time() - start;
    }
    Frame();
    EXPECT_EQ(fired, (std::vector<std::string>{"long"}));
    EXPECT_TRUE(f.log.Contains(LogLevel::info, "long"));
    // Ten more frames of holding check that the long hook isn't repeated; the release must then
    // not add a short one.
    Frame(10);
    pointer().Release();
    Frame(2);
    EXPECT_EQ(fired, (std::vector<std::string>{"long"})) << "a press gives one hook";
    EXPECT_FALSE(item->pressing());
}

TEST_F(LongPress, AShorterPressFiresOnlyTheShortHookWhereverItEnds) {
    ASSERT_TRUE(pointer().PressWorld({0, 0, 0}));
    Frame(18);  // 0.3 s
    pointer().Release();
    Frame(40);
    EXPECT_EQ(fired, (std::vector<std::string>{"short"}));

    // Released far off the button: the frame check ends the press.
    ASSERT_TRUE(pointer().PressWorld({0, 0, 0}));
    Frame(5);
    ASSERT_TRUE(pointer().MoveWorld({4, 4, 0}));
    pointer().Release();
    Frame(40);
    EXPECT_EQ(fired, (std::vector<std::string>{"short", "short"}));
}

constexpr const char* kEffectStage = R"({"objects": [
  {"name": "Hide", "components": [{"type": "DestoryEffect", "waitToDisa": true, "waitTime": 1}]},
  {"name": "Both", "components": [{"type": "DestoryEffect", "waitToDes": true, "waitToDisa": true, "waitTime": 1}]},
  {"name": "HideThenGo", "components": [{"type": "DestoryEffect", "waitToDisa": true, "waitTime": 1,
    "DestroyOnDisable": true}]},
  {"name": "Masked", "components": [{"type": "Animator"}, {"type": "SetMaskAni"}]}]})";

TEST(DestoryEffect, RemovesItsObjectAtItsTime) {
    StageFixture f{kEffectStage};
    auto frames = [&](int n) {
        for (int i = 0; i < n; ++i) f.stage.Step(Stage::kFixedStep);
    };
    Ref<GameObject> hide = &f.Find("Hide"), both = &f.Find("Both"), go = &f.Find("HideThenGo");
    // Frame 59 is the last before the one-second waitTime is up, and frame 61 is just past it.
    frames(59);
    EXPECT_TRUE(hide->activeSelf() && both && go);
    frames(2);
    EXPECT_FALSE(hide->activeSelf()) << "hidden after its time";
    EXPECT_FALSE(both) << "destroying wins over hiding";
    EXPECT_FALSE(go) << "hidden, and so destroyed";
}

TEST(DestoryEffect, AHideLeftPendingByAnEarlierShowingDoesNotCutTheNextOneShort) {
    StageFixture f{kEffectStage};
    auto frames = [&](int n) {
        for (int i = 0; i < n; ++i) f.stage.Step(Stage::kFixedStep);
    };
    GameObject& hide = f.Find("Hide");
    frames(30);
    hide.SetActive(false);  // from outside, half-way
    frames(6);
    hide.SetActive(true);
    // The object was shown again at frame 36. This reaches frame 86, past the first deadline at 60
    // but before the new one at 96; the last 12 frames go to 98.
    frames(50);  // past the first showing's time
    EXPECT_TRUE(hide.activeSelf());
    frames(12);
    EXPECT_FALSE(hide.activeSelf()) << "a whole waitTime after it was shown again";
}

TEST(DestoryEffect, StartEventLogsBeforeItsHookAndSetMaskAniFiresItsTriggerOnce) {
    StageFixture f{kEffectStage};
    auto& fx = f.Get<DestoryEffect>("Hide");
    bool loggedFirst = false;
    // Looks at the log from inside the hook, since a check after StartEvent couldn't tell which of
    // the two came first.
    fx.onAniEvent.AddListener([&](const Value&) { loggedFirst = f.log.Contains(LogLevel::info, "1223"); });
    fx.StartEvent();
    EXPECT_TRUE(loggedFirst);

    GameObject& masked = f.Find("Masked");
    masked.SetActive(false);
    masked.SetActive(true);
    // Fired without a name covers the whole stage, so the single entry also shows that switching
    // Masked off and on fired nothing more.
    EXPECT_EQ(TriggerLog::Of(f.stage).Fired(), (std::vector<std::string>{"1"})) << "on creation only";
}

}  // namespace
}  // namespace ts::test
