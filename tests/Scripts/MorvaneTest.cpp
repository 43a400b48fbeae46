/*
 * Plays the Morvane device through its states on a stage with null audio: opening, hero, armour,
 * rampage, layouts and the way back to the start. Each test calls the device's methods directly,
 * steps the stage clock past the delays those calls begin, then compares object activity, fired
 * triggers, started sounds and positions. Trigger and sound records add up over a test, so
 * expectations list everything since the stage was built. Many tests begin with ToHero, which
 * leaves an open device with the basic hero on.
 */
#include <gtest/gtest.h>

#include <functional>

#include "CameraShake.h"
#include "Morvane.h"
#include "Scripts/DeviceStage.h"
#include "Xtb.h"
#include "anim/TriggerLog.h"
#include "backends/null/NullAudio.h"
#include "support/StageFixture.h"

namespace ts::test {
namespace {

using Names = std::vector<std::string>;

class Device : public ::testing::Test {
protected:
    bool Active(std::string_view path) { return f.Find(path).activeInHierarchy(); }
    // Triggers are looked up by object path, so a clone that replaces another of the same name
    // continues the same list.
    Names Fired(std::string_view object) { return TriggerLog::Of(f.stage).Fired(object); }
    // Takes the clip's path without its extension: "Audio/start" counts the starts of
    // Audio/start.wav.
    size_t Heard(std::string_view clip) { return f.audio().StartCount(clip); }
    // Open the device and bring on the basic hero, as the doll's transformation would.
    void ToHero() {
        // Stepping 1.1 s goes past the one-second delay of the background, so the device has
        // reached afterEnter before the hero is made.
        device.PressTop();
        f.stage.Step(1.1);
        device.InitChar();
        f.stage.Step(Stage::kFixedStep);
    }
    // Needs a current hero: call it after ToHero and before the hero is destroyed.
    Character& Hero() { return *device.curChar; }

    StageFixture f{kDeviceStage,
                   {{"Audio/start.wav"}, {"Audio/Morvane/open.wav"}, {"Audio/off.wav"}, {"Audio/RemoveRel.wav"},
                    {"Audio/enterpurplezdun.wav"}, {"Audio/exitpurplezdun.wav"}, {"Audio/Xtb/Xcyapp.wav"}}};
    // Bound from f, so it has to be declared after it: members are initialised in the order of
    // their declaration.
    Morvane& device = f.Get<Morvane>("Device");
};

// The start sound belongs to the first frame, not to creation, hence the count of 0 before the
// step and 1 after it.
TEST_F(Device, StartsWithItsStartSound) {
    EXPECT_TRUE(Active("Device/Yzz")) << "shown when the device is created";
    EXPECT_EQ(Heard("Audio/start"), 0u);
    f.stage.Step(Stage::kFixedStep);
    EXPECT_EQ(Heard("Audio/start"), 1u);
    EXPECT_EQ(device.morvaneState, MorvaneState::beforeEnter);
}

TEST_F(Device, OpeningFromTheStartBringsTheDollAndASecondLaterTheBackground) {
    f.stage.Step(Stage::kFixedStep);
    device.PressTop();
    EXPECT_EQ(Fired("Device/Top"), Names{"top"});
    EXPECT_EQ(Fired("Device"), Names{"open"});
    EXPECT_EQ(Heard("Audio/Morvane/open"), 1u);
    EXPECT_NE(f.Find("Main Camera").transform().position(), (Vector3{0, 0, -10})) << "shaken";
    EXPECT_EQ(Fired("Device/DollPos/XDoll(Clone)"), Names{"app"});
    EXPECT_TRUE(device.isOpen);

    f.stage.Step(Stage::kFixedStep);
    EXPECT_EQ(device.curDoll.get(), &f.Get<Doll>("Device/DollPos/XDoll(Clone)")) << "the doll registers itself";
    // Brings the time since the press to one fixed step short of 1 s, with the step above counted.
    // The background must still be off here, and the next step, reaching 1 s, turns it on.
    f.stage.Step(1.0 - 2 * Stage::kFixedStep);
    EXPECT_FALSE(Active("Device/Xbg"));
    f.stage.Step(Stage::kFixedStep);
    EXPECT_TRUE(Active("Device/Xbg"));
    EXPECT_EQ(device.morvaneState, MorvaneState::afterEnter);
    EXPECT_EQ(f.Find("Main Camera").transform().position(), (Vector3{0, 0, -10}));
}

// Only a press in beforeEnter brings the doll, the sound and the delayed background. Two seconds
// are stepped so that a background wrongly scheduled would have changed the state by now.
TEST_F(Device, OpeningInAnotherStateOnlyFiresAndFlips) {
    device.morvaneState = MorvaneState::afterHenshin;
    device.PressTop();
    f.stage.Step(2.0);
    EXPECT_EQ(Fired("Device"), Names{"open"});
    EXPECT_TRUE(device.isOpen);
    EXPECT_EQ(Heard("Audio/Morvane/open"), 0u);
    EXPECT_EQ(f.stage.Find("Device/DollPos/XDoll(Clone)"), nullptr);
    EXPECT_EQ(device.morvaneState, MorvaneState::afterHenshin);
}

TEST_F(Device, DoublePressOpensAndClosesAndTheBackgroundStillComes) {
    device.PressTop();
    f.stage.Step(0.5);
    device.PressTop();
    EXPECT_EQ(Fired("Device"), (Names{"open", "close"}));
    EXPECT_FALSE(device.isOpen);
    f.stage.Step(0.6);
    EXPECT_EQ(device.morvaneState, MorvaneState::afterEnter);
}

TEST_F(Device, HeroComesOnWithItsIconsAndLineBackground) {
    ToHero();
    ASSERT_TRUE(device.curChar);
    EXPECT_EQ(device.curChar->gameObject().name, "Hero(Clone)");
    EXPECT_EQ(Fired("CharPos/Hero(Clone)"), Names{"app"});
    EXPECT_EQ(device.morvaneState, MorvaneState::afterHenshin);
    EXPECT_TRUE(Active("Device/LineBg"));
    EXPECT_EQ(device.curXlineBg.get(), &f.Find("Device/LineBg"));
    EXPECT_FALSE(Active("Device/BgMeta"));
    EXPECT_TRUE(Active("Canvas/XCyDollIcon"));
    EXPECT_TRUE(Active("Canvas/BackIcon"));
    EXPECT_FALSE(Active("Device/Xbg"));

    // Held as a Ref because it turns empty once its hero is destroyed, which is what shows that
    // BackXChar made a new one rather than keeping the old.
    Ref<Character> first = device.curChar;
    device.BackXChar();
    f.stage.Step(Stage::kFixedStep);
    EXPECT_FALSE(first) << "the previous hero is replaced";
    EXPECT_TRUE(device.curChar);
    // Both heroes share this path, so the single "app" is the first hero's; a trigger on the new
    // one would make a second entry.
    EXPECT_EQ(Fired("CharPos/Hero(Clone)"), Names{"app"}) << "BackXChar fires nothing";
}

TEST_F(Device, RemoveArmorWithoutHeroOnlyHidesItsControls) {
    f.Find("Canvas/RemoveArmorIcon").SetActive(true);
    f.Find("Canvas/EnterBaozou").SetActive(true);
    f.Find("Canvas/ExitBaozou").SetActive(true);
    // Set to afterArmor so that a change to afterHenshin, which removal makes when there is a
    // hero, would be noticed.
    device.morvaneState = MorvaneState::afterArmor;
    device.RemoveArmor();
    EXPECT_FALSE(Active("Canvas/RemoveArmorIcon"));
    EXPECT_FALSE(Active("Canvas/EnterBaozou"));
    EXPECT_FALSE(Active("Canvas/ExitBaozou"));
    EXPECT_EQ(Heard("Audio/off"), 0u);
    EXPECT_EQ(device.morvaneState, MorvaneState::afterArmor);
}

TEST_F(Device, RemoveArmorStripsOuterPiecesAndFollowsTheFormCode) {
    ToHero();
    Hero().isArmor = true;
    device.RemoveArmor();
    EXPECT_FALSE(Hero().isArmor);
    EXPECT_EQ(Heard("Audio/off"), 1u);
    EXPECT_EQ(device.morvaneState, MorvaneState::afterHenshin);
    EXPECT_TRUE(Active("Device/OffArmorEffect"));
    // The stripped pieces are looked up after one more frame, while the flag, sound, state and
    // effect above are already in place when RemoveArmor returns. Arm itself stays; only the Plate
    // under it goes.
    f.stage.Step(Stage::kFixedStep);
    EXPECT_EQ(f.stage.Find("CharPos/Hero(Clone)/Items/Chest"), nullptr);
    EXPECT_EQ(f.stage.Find("CharPos/Hero(Clone)/Items/Arm/Plate"), nullptr);
    EXPECT_NE(f.stage.Find("CharPos/Hero(Clone)/Items/Arm"), nullptr);
    EXPECT_TRUE(Active("Device/LineBg")) << "the basic hero's line background";
}

// The form code decides the outcome: "Xu" becomes "Xcy", with the rainbow background and TbIcon in
// place of FwIcon. No frame is stepped after the call, so all of this has to happen inside
// RemoveArmor.
TEST_F(Device, RemovingArmorFromAnXuHeroMakesItXcy) {
    ToHero();
    Hero().Trans = "Xu";
    f.Find("Canvas/FwIcon").SetActive(true);
    device.RemoveArmor();
    EXPECT_EQ(Hero().Trans, "Xcy");
    EXPECT_TRUE(Xtb::instance->isHenshin);
    EXPECT_TRUE(Active("Canvas/TbIcon"));
    EXPECT_FALSE(Active("Canvas/FwIcon"));
    EXPECT_TRUE(Active("Device/RainbowBg"));
    EXPECT_TRUE(Hero().gameObject().activeInHierarchy()) << "restarted, not left off";
}

TEST_F(Device, RecoveryOffersRampageAgainOnlyForAnXzdunCard) {
    ToHero();
    // The clone becomes curCard without any call on the device, and does so before Clone returns.
    GameObject* card = f.stage.Clone(f.Find("@Card"));
    ASSERT_EQ(device.curCard.get(), card->GetComponent<CyberCard>());
    device.ExitBaoZou();
    EXPECT_EQ(Heard("Audio/exitpurplezdun"), 1u);
    EXPECT_TRUE(Active("Device/ZdunVsAlw"));
    f.stage.Step(2.0);
    EXPECT_TRUE(Active("Canvas/EnterBaozou"));
    EXPECT_TRUE(Active("Device/YellowBg"));

    // Hidden by hand, so that only the second recovery could show it again.
    f.Find("Canvas/EnterBaozou").SetActive(false);
    f.stage.Destroy(card);
    device.ExitBaoZou();
    f.stage.Step(2.0);
    EXPECT_FALSE(Active("Canvas/EnterBaozou")) << "a removed card offers nothing";
}

TEST_F(Device, RecoveryReadsTheFormCodeOfTheHeroThatWasCurrentEvenOnceItIsGone) {
    ToHero();
    Hero().Trans = "Xcy";
    device.ExitBaoZou();
    // The hero goes after ExitBaoZou but before its delayed part at 2 s, which therefore cannot
    // take Trans from a living hero. "Xcy" gives the rainbow background, where the basic hero in
    // the test above gets the yellow one.
    f.stage.Destroy(&Hero().gameObject());
    f.stage.Step(2.0);
    EXPECT_FALSE(device.curChar);
    EXPECT_TRUE(Active("Device/RainbowBg")) << "the gone hero's form code, not a guess";
    EXPECT_FALSE(Active("Device/YellowBg"));
}

TEST_F(Device, RampageFiresOnEvery4pInPreOrderWithTheNearestController) {
    ToHero();
    Transform& items = *Hero().itemPos;
    // items/4p (own controller) > items/4p/x/4p (none: the outer one's); items/y/4p (none: the hero's)
    GameObject* a = f.stage.CreateObject("4p", &items);
    a->AddComponent<Animator>();
    GameObject* x = f.stage.CreateObject("x", &a->transform());
    f.stage.CreateObject("4p", &x->transform());
    GameObject* y = f.stage.CreateObject("y", &items);
    f.stage.CreateObject("4p", &y->transform());

    // Drops what ToHero logged, so that the count of 3 at the end covers the rampage alone, one
    // entry for each "4p".
    f.log.Clear();
    device.EnterBaoZou();
    EXPECT_FALSE(Active("Canvas/EnterBaozou"));
    EXPECT_TRUE(Active("Canvas/ExitBaozou"));
    EXPECT_TRUE(Active("Device/PurpleBg"));
    EXPECT_EQ(Heard("Audio/enterpurplezdun"), 1u);
    // The outer 4p fires on its own Animator and the one nested under x climbs to that same
    // Animator, making two entries here. The one under y climbs to the hero, which adds one
    // "enter" after its earlier "app".
    EXPECT_EQ(Fired("CharPos/Hero(Clone)/Items/4p"), (Names{"enter", "enter"}));
    EXPECT_EQ(Fired("CharPos/Hero(Clone)"), (Names{"app", "enter"}));
    EXPECT_EQ(f.log.Count(LogLevel::info), 3u);
}

TEST_F(Device, The4pSearchReportsWhatItCannotDo) {
    device.TriggerAll4PAnimators(nullptr, "enter");
    EXPECT_TRUE(f.log.Contains(LogLevel::warning, "root 为 null，无法查找"));
    device.TriggerAll4PAnimators(&f.Find("CharPos").transform(), "enter");
    EXPECT_TRUE(f.log.Contains(LogLevel::warning, "在 CharPos 下没有找到名为 \"4p\" 的物体"));
    f.stage.CreateObject("4p", &f.Find("CharPos").transform());
    device.TriggerAll4PAnimators(&f.Find("CharPos").transform(), "enter");
    // One warning for the null root, one for the search without a match, and a third for a "4p"
    // that has no controller on itself or above it.
    EXPECT_EQ(f.log.Count(LogLevel::warning), 3u);
}

TEST_F(Device, BackReturnsToTheStartAndCancelsThePendingBackground) {
    device.PressTop();
    f.stage.Step(0.5);
    device.Back();
    EXPECT_EQ(Fired("Device"), (Names{"open", "close"}));
    EXPECT_FALSE(device.isOpen);
    // Reaches 1.5 s after the press, well past the moment the cancelled background was due.
    f.stage.Step(1.0);
    EXPECT_EQ(device.morvaneState, MorvaneState::beforeEnter) << "no SetXbg on the start screen";
    EXPECT_FALSE(device.curDoll);
    EXPECT_FALSE(Active("Device/Xbg"));

    // The cancelled delay must not block a new one: this press starts its own full second.
    device.PressTop();  // and the device opens properly again
    EXPECT_NE(f.stage.Find("Device/DollPos/XDoll(Clone)"), nullptr);
    f.stage.Step(1.1);
    EXPECT_EQ(device.morvaneState, MorvaneState::afterEnter);
}

TEST_F(Device, BackTwiceOnAClosedDevice) {
    ToHero();
    device.Back();
    // Called with no frame in between, so it also has to cope with a hero the first Back has only
    // just let go.
    device.Back();
    f.stage.Step(Stage::kFixedStep);
    EXPECT_EQ(Fired("Device"), (Names{"open", "close"})) << "the second Back finds the device closed";
    EXPECT_FALSE(device.curChar);
    EXPECT_EQ(device.morvaneState, MorvaneState::beforeEnter);
    EXPECT_TRUE(Active("Canvas/CardIcon"));
    EXPECT_FALSE(Active("Device/LineBg"));
    EXPECT_EQ(device.curXlineBg.get(), &f.Find("Device/LineBg")) << "still points at it";
    EXPECT_EQ(f.Find("Main Camera").transform().position(), (Vector3{0, 0, -10}));
}

TEST_F(Device, BackMidwayPutsHeroAndPartnerAnchorsWhereTheyStarted) {
    // The anchors' places are read from the stage before anything moves, so the test does not
    // depend on the numbers in the stage text.
    const Vector3 hero = f.Find("CharPos").transform().position();
    const Vector3 partner = f.Find("PartnerPos").transform().position();
    ToHero();
    device.SetPos2();  // the hero-only layout of an armour sequence
    f.Find("PartnerPos").SetActive(false);
    f.Find("Device/YellowInsertLight").transform().setLocalPosition({0, 9, 0});
    device.Back();
    EXPECT_EQ(f.Find("CharPos").transform().position(), hero);
    EXPECT_EQ(f.Find("PartnerPos").transform().position(), partner);
    EXPECT_TRUE(f.Find("PartnerPos").activeSelf()) << "a partner summoned later must be seen";
    EXPECT_EQ(f.Find("Device/YellowInsertLight").transform().localPosition(), (Vector3{0, 0, 0}));
}

TEST_F(Device, BackDuringAShakeLeavesTheCameraAtTheStart) {
    device.ExitBaoZou();  // a 2 s shake
    f.stage.Step(0.5);
    device.Back();
    // Ends 2.5 s after the shake began, beyond its full length, so the camera is checked where it
    // finally rests.
    f.stage.Step(2.0);
    EXPECT_EQ(f.Find("Main Camera").transform().position(), (Vector3{0, 0, -10}));
    EXPECT_FALSE(Active("Canvas/EnterBaozou")) << "HuiFu was cancelled";
}

TEST_F(Device, StageLayouts) {
    struct Case {
        std::function<void()> layout;
        Vector3 device, hero;
    };
    // SetPos shows device and hero side by side; SetPos2 takes the device away to x = -20 and
    // centres the hero; SetPos3 takes both away. They run in turn on one stage, so each must set
    // absolute positions, not add offsets.
    const Case cases[] = {{[&] { device.SetPos(); }, {-4, 0, 0}, {4, -0.22f, 0}},
                          {[&] { device.SetPos2(); }, {-20, 0, 0}, {0, -0.22f, 0}},
                          {[&] { device.SetPos3(); }, {-20, 0, 0}, {-20, -0.22f, 0}}};
    for (const Case& c : cases) {
        // Moved off its place before each layout, since every one of them has to put the camera
        // back.
        f.Find("Main Camera").transform().setPosition({5, 5, 5});
        c.layout();
        EXPECT_EQ(device.transform().position(), c.device);
        EXPECT_EQ(f.Find("CharPos").transform().position(), c.hero);
        EXPECT_EQ(f.Find("Main Camera").transform().position(), (Vector3{0, 0, -10}));
    }
}

TEST_F(Device, TheLayoutOnShowFollowsWhenTheStageChangesIt) {
    device.SetPos();
    // The device's place comes first, then the hero's. OnLayoutChanged places the layout on show
    // from these values, so they are assigned before the call.
    device.deviceAndHero = {{0, -4.8f, 0}, {0, 5.3f, 0}};  // a screen held upright
    device.startDevice = {0, -4.8f, 0};
    device.startHero = {0, 5.3f, 0};
    device.OnLayoutChanged();
    EXPECT_EQ(device.transform().position(), (Vector3{0, -4.8f, 0}));
    EXPECT_EQ(f.Find("CharPos").transform().position(), (Vector3{0, 5.3f, 0}));
    device.SetPos2();
    device.OnLayoutChanged();
    EXPECT_EQ(device.transform().position(), (Vector3{-20, 0, 0})) << "the hero alone stays the hero alone";
    // Back goes by startDevice and startHero, so it lands on the changed start places and not on
    // those the stage was built with.
    device.Back();
    EXPECT_EQ(device.transform().position(), (Vector3{0, -4.8f, 0}));
    EXPECT_EQ(f.Find("CharPos").transform().localPosition(), (Vector3{0, 5.3f, 0}));
}

TEST_F(Device, XcyDollOnlyOutsideLoading) {
    device.morvaneState = MorvaneState::loadingArmor;
    device.InitXcyDoll();
    EXPECT_EQ(Heard("Audio/Xtb/Xcyapp"), 0u);
    // The state must leave loadingArmor before the doll can come. A successful call sets
    // loadingArmor again, as the last check shows, so a repeated call would do nothing until the
    // state moves on.
    device.morvaneState = MorvaneState::afterHenshin;
    f.Find("Canvas/XCyDollIcon").SetActive(true);
    device.InitXcyDoll();
    EXPECT_EQ(Heard("Audio/Xtb/Xcyapp"), 1u);
    EXPECT_EQ(Fired("Device/DollPos/XcyDoll(Clone)"), Names{"app"});
    EXPECT_FALSE(Active("Canvas/XCyDollIcon"));
    EXPECT_EQ(device.morvaneState, MorvaneState::loadingArmor);
}

}  // namespace
}  // namespace ts::test
