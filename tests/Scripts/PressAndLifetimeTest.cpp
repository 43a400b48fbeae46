/*
 * Steps small stages frame by frame and checks scene scripts by what they leave behind: hooks
 * fired, objects hidden or destroyed, triggers logged, a camera moved and put back. The long-press
 * tests drive a simulated pointer against one button, while the others build their own stage from
 * a shared description, so changes do not leak between tests. Time moves when a test calls Step,
 * at 60 fixed steps to the second, so frame counts stand for durations. A pointer action takes
 * effect in a frame stepped after it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "Armor.h"
#include "CameraShake.h"
#include "DestoryEffect.h"
#include "FollowActive.h"
#include "LongPressItem.h"
#include "SetMaskAni.h"
#include "render/SpriteRenderer.h"
#include "anim/TriggerLog.h"
#include "backends/null/NullInput.h"
#include "support/StageFixture.h"

namespace ts::test {
namespace {

// The press is hit-tested in the world, so the camera needs its raycaster and the button its
// collider. The button has no position of its own and is pressed at the origin.
constexpr const char* kPressStage = R"({"objects": [
  {"name": "Main Camera", "tag": "MainCamera", "position": [0, 0, -10],
   "components": [{"type": "Camera", "orthographicSize": 5}, {"type": "Physics2DRaycaster"}]},
  {"name": "Button", "components": [{"type": "BoxCollider2D"}, {"type": "LongPressItem"}]}]})";

class LongPress : public ::testing::Test {
protected:
    // Both hooks append to one list, so a test sees their order and number as well as which one
    // fired. The closing frame lets the stage start before a test presses anything.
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
    // The condition looks one frame ahead: it loops while the next frame would still fall short of
    // the duration, so the frame after the loop is the first to reach it. A duration of 30 steps
    // gives 29 silent frames and the hook on the 30th. The 1e-6 keeps float rounding from adding a
    // frame.
    while (float(f.stage.clock().time()) + float(Stage::kFixedStep) - start < item->longPressDuration - 1e-6f) {
        Frame();
        ASSERT_TRUE(fired.empty()) << "too early, at " << f.stage.clock().time() - start;
    }
    Frame();
    EXPECT_EQ(fired, (std::vector<std::string>{"long"}));
    EXPECT_TRUE(f.log.Contains(LogLevel::info, "long"));
    // Holding on past the duration must not repeat the long hook, and the release must not add a
    // short one.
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
    // About 0.67 s more, so that a hook arriving late, after the release, would show up in the
    // list.
    Frame(40);
    EXPECT_EQ(fired, (std::vector<std::string>{"short"}));

    // Released far off the button: the frame check ends the press.
    ASSERT_TRUE(pointer().PressWorld({0, 0, 0}));
    Frame(5);
    ASSERT_TRUE(pointer().MoveWorld({4, 4, 0}));
    pointer().Release();
    Frame(40);
    // The list still holds the first press's entry, so two entries mean one hook for each press.
    EXPECT_EQ(fired, (std::vector<std::string>{"short", "short"}));
}

// The objects differ in one setting each: Both asks to be hidden and destroyed at the same second,
// and HideThenGo asks to be hidden but is destroyed by being disabled. Piece's Armor names a
// sprite renderer and Bare's names none. Gate starts inactive so that listeners can be added
// before its first showing.
constexpr const char* kEffectStage = R"({"objects": [
  {"name": "Hide", "components": [{"type": "DestoryEffect", "waitToDisa": true, "waitTime": 1}]},
  {"name": "Both", "components": [{"type": "DestoryEffect", "waitToDes": true, "waitToDisa": true, "waitTime": 1}]},
  {"name": "HideThenGo", "components": [{"type": "DestoryEffect", "waitToDisa": true, "waitTime": 1,
    "DestroyOnDisable": true}]},
  {"name": "Masked", "components": [{"type": "Animator"}, {"type": "SetMaskAni"}]},
  {"name": "Main Camera", "tag": "MainCamera", "position": [0, 0, -10],
   "components": [{"type": "Camera"}, {"type": "CameraShake"}]},
  {"name": "Piece", "components": [{"type": "SpriteRenderer", "maskInteraction": "VisibleInsideMask"},
    {"type": "Armor", "spriteRenderer": "Piece"}]},
  {"name": "Bare", "components": [{"type": "Armor"}]},
  {"name": "Gate", "active": false, "components": [{"type": "FollowActive"}]}]})";

TEST(DestoryEffect, RemovesItsObjectAtItsTime) {
    StageFixture f{kEffectStage};
    auto frames = [&](int n) {
        for (int i = 0; i < n; ++i) f.stage.Step(Stage::kFixedStep);
    };
    // A Ref tests false once its object is destroyed, so it can still be asked afterwards, where a
    // plain reference would dangle.
    Ref<GameObject> hide = &f.Find("Hide"), both = &f.Find("Both"), go = &f.Find("HideThenGo");
    // 59 frames are 0.983 s, just short of the waitTime of 1; two more make 1.017 s, just past it.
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
    // Counted in frames, the first showing's hide would fall due at 60. The object is hidden at 30
    // and shown again at 36, which moves the due time to 96. It must therefore still be visible at
    // 86 and be gone at 98.
    frames(30);
    hide.SetActive(false);  // from outside, half-way
    frames(6);
    hide.SetActive(true);
    frames(50);  // past the first showing's time
    EXPECT_TRUE(hide.activeSelf());
    frames(12);
    EXPECT_FALSE(hide.activeSelf()) << "a whole waitTime after it was shown again";
}

TEST(DestoryEffect, StartEventLogsBeforeItsHookAndSetMaskAniFiresItsTriggerOnce) {
    StageFixture f{kEffectStage};
    auto& fx = f.Get<DestoryEffect>("Hide");
    bool loggedFirst = false;
    // The listener looks at the log while the hook is running, so the flag becomes true only if
    // the line was written before the hook fired.
    fx.onAniEvent.AddListener([&](const Value&) { loggedFirst = f.log.Contains(LogLevel::info, "1223"); });
    fx.StartEvent();
    EXPECT_TRUE(loggedFirst);

    GameObject& masked = f.Find("Masked");
    // Hiding and showing again would add a second "1" if the trigger were fired on each enabling.
    masked.SetActive(false);
    masked.SetActive(true);
    EXPECT_EQ(TriggerLog::Of(f.stage).Fired(), (std::vector<std::string>{"1"})) << "on creation only";
}

TEST(DestoryEffect, TheLongShakesLastTheirTimeAndEndAtRest) {
    StageFixture f{kEffectStage};
    f.stage.Step(Stage::kFixedStep);
    auto& fx = f.Get<DestoryEffect>("Hide");
    Transform& camera = f.Find("Main Camera").transform();
    // Each row pairs an operation with the strength and length it must hand to the camera's shake.
    const struct {
        void (DestoryEffect::*op)();
        float amount, seconds;
    } cases[] = {{&DestoryEffect::ToShake2s, 0.2f, 2}, {&DestoryEffect::ToShake4s, 0.1f, 4}};
    for (const auto& c : cases) {
        (fx.*c.op)();
        EXPECT_EQ(CameraShake::instance->shakeAmount, c.amount);
        EXPECT_EQ(CameraShake::instance->shakeDuration, c.seconds);
        float farthest = 0;
        // The loop stops about 0.1 s before the end, so the shake must still be running at the
        // check below. The later 0.2 s step then crosses the end: for the two-second shake, from
        // about 1.9 s to 2.1 s.
        for (double t = 0; t < c.seconds - 0.1; t += Stage::kFixedStep) {
            f.stage.Step(Stage::kFixedStep);
            farthest = std::max(farthest, (camera.position() - Vector3{0, 0, -10}).Magnitude());
        }
        EXPECT_TRUE(CameraShake::instance->isShaking) << c.seconds << " s";
        // The lower bound proves that the camera really moved; the upper one, with a little room
        // for rounding, that it never strayed further than the amount.
        EXPECT_GT(farthest, c.amount / 4);
        EXPECT_LE(farthest, c.amount + 1e-5f);
        f.stage.Step(0.2);
        // The comparison is exact: the camera must be back at its starting position, which is also
        // where the next case measures from.
        EXPECT_EQ(camera.position(), (Vector3{0, 0, -10}));
    }
}

TEST(Armor, SetNoMaskDrawsThePieceWholeAndAPieceWithoutASpriteIsLeftAlone) {
    StageFixture f{kEffectStage};
    f.Get<Armor>("Piece").SetNoMask();
    EXPECT_EQ(f.Get<SpriteRenderer>("Piece").maskInteraction, SpriteMaskInteraction::None);
    // With no renderer to change, the call must do nothing and log no error.
    f.Get<Armor>("Bare").SetNoMask();
    EXPECT_EQ(f.log.Count(LogLevel::error), 0u);
}

TEST(FollowActive, FiresItsHooksOnEachShowingAndHiding) {
    StageFixture f{kEffectStage};
    auto& gate = f.Get<FollowActive>("Gate");
    std::vector<std::string> fired;
    gate.EnableEvent.AddListener([&](const Value&) { fired.push_back("enable"); });
    gate.DisableEvent.AddListener([&](const Value&) { fired.push_back("disable"); });
    GameObject& object = f.Find("Gate");
    object.SetActive(true);
    object.SetActive(false);
    object.SetActive(true);
    // Disabling the component while its object stays active counts as a hiding too, and gives the
    // fourth entry.
    gate.enabled = false;
    EXPECT_EQ(fired, (std::vector<std::string>{"enable", "disable", "enable", "disable"}));
}

}  // namespace
}  // namespace ts::test
