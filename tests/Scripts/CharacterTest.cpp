/*
 * Exercises the current hero on a full device stage: sound and voice rotation, armour removal,
 * transformation lines and the background swap. The stage description is patched with clip lists
 * before it is built, and the fixture's constructor then calls ToHero, so each test starts with a
 * hero and an open device. Sounds are checked through the audio event log, filtered by the path of
 * the object that played them.
 */
#include <gtest/gtest.h>

#include "LightningLines.h"
#include "Scripts/DeviceStage.h"
#include "Xtb.h"
#include "content/Resources.h"

namespace ts::test {
namespace {

// The basic hero with two closed-device clips, one open-device clip and one voice line.
std::string HeroWithClips() {
    return DeviceStageWith("[]", [](Json& stage) {
        // Addresses the hero's component by position, so reordering the components of @Hero would
        // send the clips to the wrong one.
        Json& hero = StageObject(stage, "@Hero")["components"][2];
        hero["audioClipsA"] = {"Audio/hero/a0", "Audio/hero/a1"};
        hero["audioClipsB"] = {"Audio/hero/b0"};
        hero["audioClipsV"] = Json::array({{{"audioClip", "Audio/hero/voice0"}, {"words", "hero says"}}});
    });
}

class Hero : public DeviceTest {
protected:
    Hero() : DeviceTest(HeroWithClips()) { ToHero(); }
    // Looks the hero up on each call, so it stays right after BackXChar has replaced the
    // character.
    Character& hero() { return *device.curChar; }
    // The clips started on the hero's own channel, in order.
    Names OnHeroChannel() {
        Names clips;
        // The empty clip filter lets every clip through; only the object path narrows the events.
        for (const AudioEvent& e : f.audio().Events(AudioEvent::Kind::start, {}, "CharPos/Hero(Clone)"))
            clips.push_back(e.clip);
        return clips;
    }
};

TEST_F(Hero, SoundButtonRotatesEachListByDeviceState) {
    // The device is open after ToHero; close it the way the top button does.
    device.PressTop();
    for (int i = 0; i < 3; ++i) device.PlayCardAudio();  // no card: the hero answers
    device.PressTop();
    device.PlayCardAudio();
    device.PressTop();
    device.PlayCardAudio();
    // Closed presses take a0, a1, then wrap to a0; the open press takes b0; the last closed press
    // goes on with a1.
    EXPECT_EQ(OnHeroChannel(),
              (Names{"Audio/hero/a0", "Audio/hero/a1", "Audio/hero/a0", "Audio/hero/b0", "Audio/hero/a1"}))
        << "opening in between leaves the closed list's place alone";
    // Five presses give four stops, because the first finds the channel silent.
    EXPECT_EQ(f.audio().Events(AudioEvent::Kind::stop, {}, "CharPos/Hero(Clone)").size(), 4u)
        << "each press cuts what the hero was still saying";
}

TEST_F(Hero, AnEmptySoundListOnlyCutsTheChannel) {
    hero().audioClipsB.clear();
    // An index beyond the list shows that the empty case leaves it alone: neither advanced nor
    // wrapped by a size of zero. The device is still open, so the B list is the one asked.
    hero().bIndex = 5;
    device.PlayCardAudio();
    Frame();
    EXPECT_TRUE(OnHeroChannel().empty());
    EXPECT_EQ(hero().bIndex, 5);
}

TEST_F(Hero, VoiceLinesSpeakWithTheirCaptionInRotation) {
    for (int i = 0; i < 2; ++i) {
        hero().PlayCharVoice();
        EXPECT_EQ(f.Get<RichText>("Canvas/Caption").text, "hero says");
        EXPECT_FLOAT_EQ(Tip::instance->curLength, 1.f);
    }
    EXPECT_EQ(f.audio().StartCount("Audio/hero/voice0", "Tip"), 2u) << "a list of one says the same line";
    f.stage.Step(1.0);
    EXPECT_EQ(f.Get<RichText>("Canvas/Caption").text, "") << "shown exactly as long as it is heard";

    hero().audioClipsV.clear();
    hero().PlayCharVoice();
    EXPECT_FALSE(Tip::instance->isShow);
}

// One armour removal: the mode, the expected return value, and the paths under the hero that must
// be gone or still there afterwards.
struct Stripping {
    bool recursive;
    int removed;
    std::vector<const char*> gone, kept;
};

TEST_F(Hero, ArmourFoundByTagOuterPiecesOnly) {
    // Items/Chest [Armor] > Inner [Armor]; Items/Arm > Plate [Armor]
    for (const Stripping& c : {Stripping{true, 2, {"Items/Chest", "Items/Arm/Plate"}, {"Items/Arm"}},
                               Stripping{false, 1, {"Items/Chest"}, {"Items/Arm/Plate"}}}) {
        device.BackXChar();  // a fresh hero
        Frame();
        EXPECT_EQ(hero().RemoveArmor(c.recursive), c.removed) << "recursive " << c.recursive;
        Frame();
        for (const char* piece : c.gone)
            EXPECT_EQ(f.stage.Find(std::string("CharPos/Hero(Clone)/") + piece), nullptr) << piece;
        for (const char* piece : c.kept)
            EXPECT_NE(f.stage.Find(std::string("CharPos/Hero(Clone)/") + piece), nullptr) << piece;
    }
}

TEST_F(Hero, WithoutItsItemRootNothingIsRemoved) {
    hero().itemPos = nullptr;
    // A missing root is reported by a warning and a count of zero, not treated as an error that
    // stops the caller.
    EXPECT_EQ(hero().RemoveArmor(true), 0);
    EXPECT_TRUE(f.log.Contains(LogLevel::warning, "[Character] itemPos 未赋值，无法删除 Armor。"));
}

TEST_F(Hero, TestPlaysTheTwoTransformationLinesHalfASecondApart) {
    LightningLines& line1 = *device.line1;
    LightningLines& line2 = *device.line2;
    hero().Test();
    EXPECT_TRUE(line1.gameObject().activeSelf());
    EXPECT_TRUE(line1.isPlaying());
    EXPECT_FALSE(line2.gameObject().activeSelf());
    // Stops one fixed step short of half a second; the Frame below crosses it, which pins the
    // delay to a single frame.
    f.stage.Step(0.5 - Stage::kFixedStep);
    EXPECT_FALSE(line2.gameObject().activeSelf());
    Frame();
    EXPECT_TRUE(line2.gameObject().activeSelf());
    EXPECT_TRUE(line2.isPlaying());
}

TEST_F(Hero, BladeBackgroundReplacesTheLineBackground) {
    auto sprite = std::make_shared<Sprite>();
    // ChangeCyBg takes its sprite from the Xtb singleton, so the sprite has to be in place before
    // the call.
    Xtb::instance->bgSp = sprite;
    hero().ChangeCyBg();
    EXPECT_EQ(device.henshinbg->sprite, sprite);
    EXPECT_TRUE(Active("Canvas/Henshinbg"));
    EXPECT_FALSE(Active("Device/LineBg"));
}

}  // namespace
}  // namespace ts::test
