/*
 * Tests a caption box that speaks: it shows words for a time, plays voice lines and picks whose
 * line to say. The speaker is chosen afresh on each PlayVoice, from a card on the stage, the
 * blade, the device's hero or the box's own list, and the lines are taken in turn. Caption and
 * voice are separate: the caption's state decides whether a new line cuts the old one, and either
 * can end without the other. The shared fixture runs one frame before each test.
 */
#include <gtest/gtest.h>

#include "Morvane.h"
#include "Tip.h"
#include "Xtb.h"
#include "backends/null/NullAudio.h"
#include "support/StageFixture.h"

namespace ts::test {
namespace {

// Each line's words name its speaker, so the caption alone shows which list was chosen. The
// blade's picture starts inactive and "QuietCard" has no lines, which keeps both out of the choice
// until a test needs them.
const char* kStage = R"({
  "templates": [
    {"name": "Hero", "components": [{"type": "Character", "audioClipsV": [
        {"audioClip": "Audio/hero0", "words": "hero zero"}, {"audioClip": "Audio/hero1", "words": "hero one"}]}]},
    {"name": "Card", "components": [{"type": "CyberCard", "audioClipsV": [
        {"audioClip": "Audio/card0", "words": "card zero"}]}]},
    {"name": "QuietCard", "components": [{"type": "CyberCard"}]}
  ],
  "objects": [
  {"name": "Sound", "components": [{"type": "AudioSource"}, {"type": "SoundManager", "audioSourceBgm": "Sound"}]},
  {"name": "Canvas", "rect": {}, "components": [{"type": "Canvas"}], "children": [
    {"name": "Caption", "rect": {}, "components": [{"type": "RichText"}]},
    {"name": "Close", "rect": {}, "active": false}]},
  {"name": "Tip", "components": [
    {"type": "AudioSource"},
    {"type": "Tip", "textMesh": "Canvas/Caption", "CloseButton": "Canvas/Close", "audioSource": "Tip",
     "audioList": [{"audioClip": "Audio/own0", "words": "zero"}, {"audioClip": "Audio/own1", "words": "one"},
                   {"audioClip": "Audio/own2", "words": "two"}]}]},
  {"name": "Blade", "components": [{"type": "Xtb", "img": "Blade/Img", "audioClipsV": [
     {"audioClip": "Audio/blade0", "words": "blade zero"}]}], "children": [{"name": "Img", "active": false}]},
  {"name": "Device", "components": [{"type": "Morvane", "yzz": "Device/Yzz"}], "children": [{"name": "Yzz"}]}
]})";

class Captions : public ::testing::Test {
protected:
    // The first frame lets the components start before a test calls them.
    void SetUp() override { f.stage.Step(Stage::kFixedStep); }
    std::string Caption() { return f.Get<RichText>("Canvas/Caption").text; }
    bool CloseShown() { return f.Find("Canvas/Close").activeSelf(); }
    // The box's own clips last 1, 2 and 3 seconds, so curLength identifies the one that was
    // played.
    StageFixture f{kStage,
                   {{"Audio/own0.wav", 1}, {"Audio/own1.wav", 2}, {"Audio/own2.wav", 3}, {"Audio/hero0.wav", 1},
                    {"Audio/hero1.wav", 1}, {"Audio/card0.wav", 1.5}, {"Audio/blade0.wav", 1}, {"Audio/start.wav", 1}}};
    Tip& tip = f.Get<Tip>("Tip");
    Morvane& device = f.Get<Morvane>("Device");
};

TEST_F(Captions, ANewCaptionReplacesTheOldAndRestartsTheTimer) {
    tip.ShowTip("first", 3);
    EXPECT_TRUE(tip.isShow);
    EXPECT_TRUE(CloseShown());
    f.stage.Step(1.0);
    tip.ShowTip("second", 1);
    EXPECT_EQ(Caption(), "second");
    // The second caption began at 1.0 for one second. One step short of 2.0 it must still stand,
    // and the next step must clear it.
    f.stage.Step(1.0 - Stage::kFixedStep);
    EXPECT_EQ(Caption(), "second");
    f.stage.Step(Stage::kFixedStep);
    EXPECT_EQ(Caption(), "");
    EXPECT_FALSE(tip.isShow);
    EXPECT_FALSE(CloseShown());
    // Reaches about 4.0 on the same clock, past the 3.0 at which the first caption would have
    // ended.
    f.stage.Step(2.0);  // nothing of the first caption's timer is left
    EXPECT_EQ(Caption(), "");
}

TEST_F(Captions, ChangeWordWhileNothingIsShown) {
    // Changing the words puts them on display without opening the box: neither the flag nor the
    // close button comes on, yet the text is cleared in time.
    tip.ChangeWord("hello");
    EXPECT_EQ(Caption(), "hello");
    EXPECT_FALSE(tip.isShow);
    EXPECT_FALSE(CloseShown());
    f.stage.Step(2.0);
    EXPECT_EQ(Caption(), "");
}

TEST_F(Captions, OwnLinesInRotationWhenNobodyIsOnStage) {
    std::vector<std::string> said;
    // Four calls on three lines show the wrap back to the first. No step runs between them, so the
    // turn advances per call and not with time.
    for (int i = 0; i < 4; ++i) {
        tip.PlayVoice();
        said.push_back(Caption());
    }
    EXPECT_EQ(said, (std::vector<std::string>{"zero", "one", "two", "zero"}));
    EXPECT_FLOAT_EQ(tip.curLength, 1.f);
    EXPECT_EQ(f.audio().StartCount("Audio/own0", "Tip"), 2u);
}

TEST_F(Captions, PlayVoiceCutsALineOnlyWhileACaptionShows) {
    tip.PlayVoice();
    tip.PlayVoice();  // the first line is cut
    // No step runs in this test, so a voice can leave the count by being cut but not by reaching
    // its end.
    EXPECT_EQ(f.audio().Sounding("Tip").size(), 1u);
    tip.CloseTip();   // closed early: the voice goes on ...
    EXPECT_EQ(f.audio().Sounding("Tip").size(), 1u);
    tip.PlayVoice();  // ... and is not cut: two lines overlap
    EXPECT_EQ(f.audio().Sounding("Tip").size(), 2u);
}

TEST_F(Captions, SpeakerIsCardThenBladeThenHeroThenOwnLines) {
    // The blade, the hero and the card are all available at once here, and they are then taken
    // away one at a time to uncover the next in rank.
    f.Find("Blade/Img").SetActive(true);
    device.curChar = f.stage.Clone(f.Find("@Hero"))->GetComponent<Character>();
    // The card is not handed to the device or the caption box; being on the stage is enough for it
    // to be found.
    GameObject* card = f.stage.Clone(f.Find("@Card"));
    tip.PlayVoice();
    EXPECT_EQ(Caption(), "card zero");
    EXPECT_FLOAT_EQ(tip.curLength, 1.5f);

    // Destroyed immediately because no frame passes before the next call, which must not find it
    // any more.
    f.stage.DestroyImmediate(card);
    f.stage.Clone(f.Find("@QuietCard"));  // a card without lines leaves the word to the others
    tip.PlayVoice();
    EXPECT_EQ(Caption(), "blade zero");

    f.Find("Blade/Img").SetActive(false);
    // The hero's two lines begin with the first, untouched by the card's and the blade's turns,
    // and the third call wraps round.
    tip.PlayVoice();
    EXPECT_EQ(Caption(), "hero zero");
    tip.PlayVoice();
    EXPECT_EQ(Caption(), "hero one");
    tip.PlayVoice();
    EXPECT_EQ(Caption(), "hero zero");

    // The test does not reset curChar, so a destroyed hero has to count as none. The box's own
    // lines then start at their first, although five lines have been spoken by others.
    f.stage.DestroyImmediate(&device.curChar->gameObject());
    tip.PlayVoice();
    EXPECT_EQ(Caption(), "zero");
}

TEST_F(Captions, EmptyListsSayNothing) {
    tip.audioList.clear();
    tip.PlayVoice();
    EXPECT_FALSE(tip.isShow);
    EXPECT_EQ(f.audio().StartCount({}, "Tip"), 0u);
    Character& hero = *f.stage.Clone(f.Find("@Hero"))->GetComponent<Character>();
    hero.audioClipsV.clear();
    // The hero is the device's current one but has no lines, and the box's own list is still empty
    // from above, so there is nobody left to speak.
    device.curChar = &hero;
    tip.PlayVoice();
    EXPECT_FALSE(tip.isShow);
}

TEST_F(Captions, SoundsWithoutCaptions) {
    tip.PlaySound("Audio/own2");
    EXPECT_FLOAT_EQ(tip.curLength, 3.f);
    // Keeps the 3.0 of the last clip that was found, unlike the sound service, whose length drops
    // to 0.
    tip.PlaySound("Audio/none");
    EXPECT_FLOAT_EQ(tip.curLength, 3.f) << "kept when nothing was found";
    EXPECT_FALSE(tip.isShow);
    tip.ShowTip("x", 5);
    tip.StopSound();
    EXPECT_TRUE(f.audio().Sounding("Tip").empty());
    EXPECT_TRUE(tip.isShow) << "stopping the voice leaves the caption";
    // Unlike StopSound above, this call also takes the caption away.
    tip.CloseSound();
    EXPECT_FALSE(tip.isShow);
}

}  // namespace
}  // namespace ts::test
