/*
 * Follows cards through their life on the device: created, taken by a first touch, inserted, and
 * pulled or pushed out. What an insertion does depends on the device being open or closed, on its
 * state, and on the card's own flags, so the tests set these and then call InsertCard. Outcomes
 * are read from the trigger, audio and video logs and from the device's state. The logs add up
 * over a test, so one that repeats a sequence has to clear them.
 */
#include <gtest/gtest.h>

#include "Scripts/DeviceStage.h"
#include "Xtb.h"
#include "backends/null/NullVideo.h"

namespace ts::test {
namespace {

class Cards : public DeviceTest {
protected:
    Cards() { Frame(); }
    // A card taken: its take tween over, its dragger on.
    CyberCard& TakenCard(const char* templateName = "ArmorCard") {
        CyberCard& card = NewCard(templateName);
        card.TouchCard();
        // The take lasts 0.25 s; one more step makes sure its end has been handled, since the
        // dragger is enabled only then.
        f.stage.Step(0.25 + Stage::kFixedStep);
        return card;
    }
    // Sets the switch without running its change handlers, so only the value read at insertion is
    // tested.
    void SwitchVideo(bool on) { device.toggle->SetIsOnWithoutNotify(on); }
    size_t Prepared(std::string_view video) {
        return NullVideo::Of(f.stage)->Events(VideoEvent::Kind::open, video).size();
    }
    static constexpr const char* kArmorCard = "Device/CardPos/ArmorCard(Clone)";
};

TEST_F(Cards, ANewCardBecomesCurrentAndPushesThePreviousOneOut) {
    CyberCard& first = NewCard();
    EXPECT_EQ(device.curCard.get(), &first);
    EXPECT_EQ(Fired(kArmorCard), Names{"app"});
    EXPECT_EQ(first.spriteRenderer->sortingOrder, 7);
    // Keeps a Ref because the plain reference dangles once the second card has pushed this one
    // out.
    Ref<GameObject> firstObject = &first.gameObject();

    CyberCard& second = NewCard("PartnerCard");
    EXPECT_EQ(device.curCard.get(), &second);
    // One step short of 0.25 s the card must still exist; two steps later it must not, which pins
    // the time from both sides.
    f.stage.Step(0.25 - Stage::kFixedStep);
    EXPECT_TRUE(firstObject);
    f.stage.Step(2 * Stage::kFixedStep);
    EXPECT_FALSE(firstObject) << "slid up and destroyed 0.25 s later";
}

TEST_F(Cards, TheFirstTouchTakesTheCardAndOnlyAnInsertedOneIsPulledOut) {
    CyberCard& card = NewCard();
    card.TouchCard();
    card.TouchCard();
    EXPECT_EQ(Heard("Audio/take"), 1u) << "a touch during the take does nothing";
    EXPECT_TRUE(card.isMoving);
    f.stage.Step(0.25 + Stage::kFixedStep);
    EXPECT_TRUE(card.haveTouch);
    EXPECT_FALSE(card.isMoving);
    EXPECT_TRUE(card.axisConstrainedDragger->enabled);
    EXPECT_EQ(card.spriteRenderer->sortingOrder, 2);
    EXPECT_EQ(card.transform().localPosition(), (Vector3{0, 6.57f, 0}));
    EXPECT_EQ(card.transform().localScale(), (Vector3{0.92f, 0.92f, 0.92f}));

    Ref<GameObject> object = &card.gameObject();
    // With the take over, a touch pulls out only an inserted card, so this one is still there
    // after twice the slide-out time.
    card.TouchCard();
    f.stage.Step(0.5);
    EXPECT_TRUE(object) << "taken but not inserted: it stays";
}

TEST_F(Cards, InsertionIsRefusedWhileLoadingOrWithTheBladeShown) {
    CyberCard& card = TakenCard();
    device.morvaneState = MorvaneState::loadingArmor;
    card.InsertCard();
    EXPECT_FALSE(card.isInsert);
    device.morvaneState = MorvaneState::afterHenshin;
    f.Find("Blade/Img").SetActive(true);
    card.InsertCard();
    EXPECT_FALSE(card.isInsert);
    // A refused insertion leaves the dragger on, so the card can be dragged in again later.
    EXPECT_TRUE(card.axisConstrainedDragger->enabled);
    EXPECT_EQ(Heard("Audio/card/insertrel"), 0u);
}

TEST_F(Cards, IntoTheClosedDeviceACardSummonsItsPartnerDollOrOnlyFires) {
    // The device was never opened in this test, so the closed branch applies although the state is
    // the one after a transformation.
    device.morvaneState = MorvaneState::afterHenshin;
    CyberCard& partnerCard = TakenCard("PartnerCard");
    partnerCard.InsertCard();
    EXPECT_TRUE(partnerCard.isInsert);
    EXPECT_FALSE(partnerCard.axisConstrainedDragger->enabled);
    EXPECT_EQ(device.yellowInsertLight->transform().localPosition(), (Vector3{0, 0, 0}));
    EXPECT_EQ(Heard("Audio/card/insertrel"), 1u);
    EXPECT_EQ(Fired("Device/CardPos/PartnerCard(Clone)").back(), "insertrel");
    EXPECT_NE(f.stage.Find("Device/DollPos/RelDoll(Clone)"), nullptr);

    // The new card pushes the partner card out, so partnerCard must not be used from here on.
    CyberCard& plain = TakenCard();
    plain.haveArmor = true;  // no matter: the device is closed
    plain.InsertCard();
    EXPECT_EQ(Fired(kArmorCard).back(), "insert0");
    EXPECT_EQ(device.morvaneState, MorvaneState::afterHenshin);
}

TEST_F(Cards, ACardWithoutArmourIntoTheOpenDeviceIsOnlyInsertedAndCanBePulledOut) {
    ToHero();
    CyberCard& card = TakenCard();
    card.haveArmor = false;
    card.InsertCard();
    EXPECT_TRUE(card.isInsert);
    // Neither insert trigger fires: the log still holds only the one from the card's arrival.
    EXPECT_EQ(Fired(kArmorCard), Names{"app"});
    EXPECT_EQ(device.morvaneState, MorvaneState::afterHenshin);
    Ref<GameObject> object = &card.gameObject();
    card.TouchCard();
    f.stage.Step(0.25 + Stage::kFixedStep);
    EXPECT_FALSE(object);
}

struct ArmourInsert {
    bool videoSwitch, haveVideo;
    const char* sound;
    size_t prepared;
};

TEST_F(Cards, IntoTheOpenDeviceTheArmourLoadsWithTheSoundTheSwitchChooses) {
    // The short sound and the video need both the switch and a card that has a video. The third
    // row has the switch on but no video, and falls back to the long sound.
    for (ArmourInsert c :
         {ArmourInsert{false, true, "Audio/card/trans", 0}, ArmourInsert{true, true, "Audio/card/transShort", 1},
          ArmourInsert{true, false, "Audio/card/trans", 0}}) {
        SCOPED_TRACE(testing::Message() << "switch " << c.videoSwitch << ", video " << c.haveVideo);
        // Each row starts from a fresh hero and empty logs; otherwise counts from the row before
        // would add to the ones checked here.
        device.Back();
        ToHero();
        TriggerLog::Of(f.stage).Clear();
        f.audio().ClearLog();
        NullVideo::Of(f.stage)->ClearLog();
        SwitchVideo(c.videoSwitch);
        CyberCard& card = TakenCard();
        card.haveVideo = c.haveVideo;
        card.InsertCard();
        EXPECT_EQ(device.morvaneState, MorvaneState::loadingArmor);
        EXPECT_EQ(Fired(kArmorCard), (Names{"app", "insert"}));
        EXPECT_EQ(Fired("Device"), Names{"insert"});
        EXPECT_EQ(Heard(c.sound), 1u);
        // The sum rules out both sounds playing together, which the check above would miss.
        EXPECT_EQ(Heard("Audio/card/trans") + Heard("Audio/card/transShort"), 1u);
        EXPECT_EQ(Prepared("Video/Card"), c.prepared);
        EXPECT_TRUE(device.curChar->isArmor) << "the armour sequence started";
        EXPECT_FALSE(Active("Canvas/Hybrid25Cards"));

        Ref<GameObject> object = &card.gameObject();
        // The card is inserted, so only the loading state keeps this touch from pulling it out.
        card.TouchCard();
        f.stage.Step(0.5);
        EXPECT_TRUE(object) << "no pulling out while the armour loads";
    }
}

TEST_F(Cards, AMixCardShowsTheHybridCards) {
    ToHero();
    CyberCard& card = TakenCard();
    card.isMix = true;
    card.InsertCard();
    EXPECT_TRUE(Active("Canvas/Hybrid25Cards"));
}

TEST_F(Cards, AnXuCardHandsOverToTheWandWithoutItsOwnSound) {
    ToHero();
    CyberCard& card = TakenCard();
    // This flag sends the insertion another way: the state still turns to loading, but the card's
    // sounds and the start of the armour are left out.
    card.isXu = true;
    card.InsertCard();
    EXPECT_EQ(device.morvaneState, MorvaneState::loadingArmor);
    EXPECT_EQ(Heard("Audio/insert"), 1u) << "the wand's";
    EXPECT_FALSE(Active("Canvas/CardIcon"));
    EXPECT_EQ(Heard("Audio/card/trans") + Heard("Audio/card/transShort"), 0u);
    EXPECT_FALSE(device.curChar->isArmor) << "the wand starts the armour, later";
}

TEST_F(Cards, SoundButtonAndVoiceLinesInRotation) {
    CyberCard& card = NewCard();
    for (int i = 0; i < 3; ++i) device.PlayCardAudio();  // a card answers before the hero
    // Sets the flag directly instead of pressing the top button, so only the choice of list
    // changes.
    device.isOpen = true;
    device.PlayCardAudio();
    Names heard;
    for (const AudioEvent& e : f.audio().Events(AudioEvent::Kind::start, {}, kArmorCard)) heard.push_back(e.clip);
    EXPECT_EQ(heard, (Names{"Audio/card/a0", "Audio/card/a1", "Audio/card/a0", "Audio/card/b0"}));

    card.audioClipsB.clear();
    device.PlayCardAudio();
    EXPECT_EQ(f.audio().Events(AudioEvent::Kind::start, {}, kArmorCard).size(), 4u) << "an empty list plays nothing";

    Tip::instance->PlayVoice();
    EXPECT_EQ(f.Get<RichText>("Canvas/Caption").text, "card says");
    card.audioClipsV.clear();
    // Hides the caption from the call above; otherwise the check below would see that one and say
    // nothing about the empty list.
    Tip::instance->CloseTip();
    card.PlayCardVoice();
    EXPECT_FALSE(Tip::instance->isShow);
}

}  // namespace
}  // namespace ts::test
