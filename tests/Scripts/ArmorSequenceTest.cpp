/*
 * Inserts armour cards into the device on a test stage and checks, in seconds from the insertion,
 * when the sequence takes its steps and what it leaves on the stage. Insert fills in a card, notes
 * the moment in `start` and inserts it; the measuring helpers count from `start`, so they make
 * sense after an Insert. FirstTimes advances the stage itself while it watches conditions, whereas
 * FiredAt and HeardAt read logs of what has already run and need the stepping done first. Later
 * tests change the card or the hero beforehand to select other endings, hybrid cards or a
 * cancelled sequence.
 */
#include <gtest/gtest.h>

#include <functional>

#include "HybridArmor.h"
#include "Scripts/DeviceStage.h"
#include "backends/null/NullVideo.h"

namespace ts::test {
namespace {

constexpr const char* kPiece = "CharPos/Hero(Clone)/Items/LeftHandPos/Piece(Clone)";
constexpr const char* kEffect = "Device/CharEffectPos/Effect(Clone)";
constexpr double kFrame = Stage::kFixedStep;

// The first three values go to the card and the last two to its first piece, in the order of the
// brace lists below: {1, 3, 8, 4, 5} is a piece that starts at 4 and ends at 5, with the final
// effect at 8.
struct Timeline {
    float readyTime, charEffectTime, finalTime, startTime, endTime;
};

class Armour : public DeviceTest {
protected:
    Armour() { ToHero(); }
    // The armour card with this timeline (one piece on the left hand), inserted into the open
    // device; start is the moment of the insertion.
    CyberCard& Insert(Timeline t, const std::function<void(CyberCard&)>& adjust = {}) {
        CyberCard& card = NewCard();
        card.readyTime = t.readyTime;
        card.charEffectTime = t.charEffectTime;
        card.finalTime = t.finalTime;
        card.armorInfos.front().startTime = t.startTime;
        card.armorInfos.front().endTime = t.endTime;
        // Runs after the timeline is set, so it may override it, and before InsertCard, so the
        // sequence sees the changes.
        if (adjust) adjust(card);
        // Taken before InsertCard so that whatever fires during the call itself still passes the
        // `>= start` filters.
        start = Now();
        card.InsertCard();
        return card;
    }
    // For each condition, seconds from the insertion of the first frame, up to `until`, on which
    // it held; -1 for none.
    std::vector<double> FirstTimes(double until, const std::vector<std::function<bool()>>& conditions) {
        // The -1 also marks a condition that has not held yet, so a later frame on which it holds
        // again does not overwrite the first time.
        std::vector<double> at(conditions.size(), -1);
        // The small tolerance keeps rounding in the accumulated clock from adding one more frame
        // at the end.
        while (Now() - start < until - 1e-9) {
            // The frame comes before the check, so a condition that holds from the insertion is
            // reported at the first frame and not at 0.
            Frame();
            for (size_t i = 0; i < conditions.size(); ++i)
                if (at[i] < 0 && conditions[i]()) at[i] = Now() - start;
        }
        return at;
    }
    // Seconds from the insertion at which `trigger` was first fired on `object`; -1 if never.
    double FiredAt(std::string_view object, std::string_view trigger) {
        // One stage can see several insertions, as in the table test, and the log keeps the
        // earlier ones' records; the comparison with `start` leaves them out.
        for (const TriggerRecord& r : TriggerLog::Of(f.stage).records())
            if (r.object == object && r.trigger == trigger && r.time >= start) return r.time - start;
        return -1;
    }
    double HeardAt(std::string_view clip) {
        for (const AudioEvent& e : f.audio().Events(AudioEvent::Kind::start, clip))
            if (e.time >= start) return e.time - start;
        return -1;
    }
    bool Exists(std::string_view path) { return f.stage.Find(path) != nullptr; }
    bool OnStage() { return device.transform().position().x == -20; }  // the hero-only layout
    bool Back() { return device.morvaneState == MorvaneState::afterArmor; }

    double start = 0;
};

// The moments expected for one timeline: `stage` is when the device stands in the hero-only
// layout, `clone` when the piece appears and `final` when the effect line appears. The return to
// the stage has no field because it is expected 3.5 seconds after `final` in each case.
struct TimingCase {
    const char* what;
    Timeline card;
    double insert1, stage, breaks, clone, end, final;  // seconds; -1: never
};

TEST_F(Armour, TheTimelinePlaysToTheFrame) {
    const double late = 2.75 + kFrame;  // the next frame after the pieces are scheduled at 2.75
    // A step is expected on the first frame at or after its time. At 60 frames a second 4.01 lies
    // between frame 240 (4.0) and frame 241 (4.0167), so the piece is due at 4.0167. The break
    // comes 0.25 before charEffectTime: 3.01 gives 2.76, hence 2.7667. A piece whose start has
    // passed comes one frame after the scheduling and keeps its length, so {2, 3} still lasts one
    // second.
    const TimingCase cases[] = {
        {"the worked example", {1, 3, 8, 4, 5}, 1, 1.4, 2.75, 4, 5, 8},
        {"readyTime 0", {0, 3, 8, 4, 5}, -1, 0.4, 2.75, 4, 5, 8},
        {"charEffectTime 0", {1, 0, 8, 4, 5}, 1, 1.4, -1, 4, 5, 8},
        {"a piece before now", {1, 3, 8, 2, 3}, 1, 1.4, 2.75, late, late + 1, 8},
        {"a finalTime before now", {1, 3, 2, 4, 5}, 1, 1.4, 2.75, 4, 5, late},
        {"times off the frame grid", {0.99f, 3.01f, 8.005f, 4.01f, 4.89f}, 1, 1.4, 2.7667, 4.0167, 4.9, 8.0167},
    };
    for (const TimingCase& c : cases) {
        SCOPED_TRACE(c.what);
        device.BackXChar();  // a fresh hero for each card
        device.SetPos();
        // The previous case ended in afterArmor, so the state is put back for the next card to
        // start from the same point.
        device.morvaneState = MorvaneState::afterHenshin;
        Frame();
        Insert(c.card);
        // The latest return expected is 8.0167 + 3.5, about 11.52, so 13 seconds cover each case.
        const std::vector<double> at =
            FirstTimes(13, {[&] { return OnStage(); }, [&] { return Exists(kPiece); },
                            [&] { return Exists("EffectLine(Clone)"); }, [&] { return Back(); }});
        // The tolerance is far below a frame of about 0.0167 seconds, so a step that is one frame
        // off fails.
        EXPECT_NEAR(FiredAt("Device", "insert1"), c.insert1, 1e-3);
        EXPECT_NEAR(at[0], c.stage, 1e-3);
        EXPECT_NEAR(FiredAt(kEffect, "break"), c.breaks, 1e-3);
        EXPECT_EQ(Exists(kEffect), c.breaks >= 0) << "a character effect only with a charEffectTime";
        EXPECT_NEAR(at[1], c.clone, 1e-3);
        EXPECT_NEAR(FiredAt(kPiece, "start"), c.clone, 1e-3);
        EXPECT_NEAR(FiredAt(kPiece, "end"), c.end, 1e-3);
        EXPECT_NEAR(at[2], c.final, 1e-3);
        EXPECT_NEAR(at[3], c.final + 3.5, 1e-3);
        // The effects outlive the sequence. A leftover effect line would satisfy the next case's
        // condition on its first frame, and a leftover character effect would spoil the case that
        // expects none.
        if (Exists("EffectLine(Clone)")) f.stage.Destroy(f.stage.Find("EffectLine(Clone)"));
        if (Exists(kEffect)) f.stage.Destroy(f.stage.Find(kEffect));
        Frame();
    }
}

TEST_F(Armour, TheStageDuringAndAfterTheArmour) {
    // Held from before the insertion, because the ending makes another background current and the
    // old one must still be checked.
    Ref<GameObject> lineBg = device.curXlineBg;
    CyberCard& card = Insert({1, 3, 8, 4, 5});
    EXPECT_EQ(device.morvaneState, MorvaneState::loadingArmor);
    EXPECT_FALSE(Active("Canvas/CardIcon"));
    EXPECT_TRUE(device.curChar->isArmor);

    // With readyTime 1 the transformation stage comes 0.4 later. The steps here are relative, so
    // the checks below stand at 1.4, 8 and 11.5 seconds from the insertion.
    f.stage.Step(1.4);  // the transformation stage
    EXPECT_TRUE(OnStage());
    EXPECT_FALSE(Active("PartnerPos"));
    EXPECT_TRUE(Active("CharPos/Hero(Clone)/YellowJsq"));
    EXPECT_LT(Vector3::Distance(device.yellowInsertLight->transform().position(), {-0.02f, 2, 0}), 1e-5f);
    EXPECT_TRUE(Active("Canvas/Henshinbg"));
    EXPECT_EQ(device.henshinbg->sprite, card.bgSp);
    EXPECT_FALSE(lineBg->activeSelf());
    EXPECT_EQ(NullVideo::Of(f.stage)->Events(VideoEvent::Kind::play, "Video/Card").size(), 1u)
        << "the video switch is on: the card's video, preloaded at the insertion";

    f.stage.Step(8 - 1.4);  // the final effect
    EXPECT_TRUE(Active("Device/BackLight"));
    EXPECT_EQ(device.yellowInsertLight->transform().localPosition(), (Vector3{0, 0, 0}));
    EXPECT_EQ(Heard("Audio/finalEffect"), 0u) << "the card does not ask for it";
    EXPECT_TRUE(Exists("EffectLine(Clone)")) << "at the scene root";

    f.stage.Step(3.5);  // back to the stage
    EXPECT_EQ(device.morvaneState, MorvaneState::afterArmor);
    EXPECT_FALSE(Active("Canvas/Henshinbg"));
    EXPECT_EQ(device.transform().position(), (Vector3{-4, 0, 0}));
    EXPECT_TRUE(Active("PartnerPos"));
    EXPECT_FALSE(Active("CharPos/Hero(Clone)/YellowJsq"));
    EXPECT_EQ(device.offArmorEffect.get(), &f.Find("Device/CardOffEffect"));
    EXPECT_FALSE(Active("Wand/BgLine"));
    for (const char* shown : {"Canvas/RemoveArmorIcon", "Canvas/CardIcon", "Canvas/BackIcon", "Device/YellowBg"})
        EXPECT_TRUE(Active(shown)) << shown;
    EXPECT_FALSE(lineBg->activeSelf()) << "the yellow background took its place";
    EXPECT_FALSE(Active("Canvas/EnterBaozou")) << "no rampage for this card";
}

// What a value of the hero's Trans leaves behind: the line background that becomes current, and
// whether the back light and the four icons are shown.
struct Ending {
    const char* trans;
    const char* lineBg;
    bool backLight, xDoll, xCyDoll, fw, tb;
};

TEST_F(Armour, TheFormCodeChoosesTheEnding) {
    for (const Ending& e : {Ending{"Xu", "Device/RainbowGoldBg", false, true, false, true, false},
                            Ending{"Xcy", "Device/RainbowBg", true, true, false, false, true},
                            Ending{"X", "Device/YellowBg", true, false, true, false, false}}) {
        SCOPED_TRACE(e.trans);
        device.BackXChar();
        device.morvaneState = MorvaneState::afterHenshin;
        // Every icon starts the other way round.
        f.Find("Device/BackLight").SetActive(false);
        // An icon expected to be hidden starts shown, so the sequence has to switch it off and
        // cannot pass by leaving it alone. The back light starts off in all three cases, so for Xu
        // it must stay off.
        f.Find("Canvas/XDollIcon").SetActive(!e.xDoll);
        f.Find("Canvas/XCyDollIcon").SetActive(!e.xCyDoll);
        f.Find("Canvas/FwIcon").SetActive(!e.fw);
        f.Find("Canvas/TbIcon").SetActive(!e.tb);
        Frame();
        // The hero's Trans selects the ending, while the card's own Trans2, set below, is what
        // brings up the rampage icon.
        device.curChar->Trans = e.trans;
        CyberCard& card = Insert({0, 0, 0.5f, 0.1f, 0.2f}, [](CyberCard& c) {
            c.spriteRenderer->enabled = false;  // as the wand device leaves it
            c.Trans2 = "Xzdun";
        });
        // The final effect at 0.5 and the return 3.5 later, with one frame to spare.
        f.stage.Step(0.5 + 3.5 + kFrame);
        ASSERT_EQ(device.morvaneState, MorvaneState::afterArmor);
        EXPECT_EQ(Active("Device/BackLight"), e.backLight);
        EXPECT_EQ(device.curXlineBg.get(), &f.Find(e.lineBg));
        EXPECT_TRUE(Active(e.lineBg));
        EXPECT_EQ(Active("Canvas/XDollIcon"), e.xDoll);
        EXPECT_EQ(Active("Canvas/XCyDollIcon"), e.xCyDoll);
        EXPECT_EQ(Active("Canvas/FwIcon"), e.fw);
        EXPECT_EQ(Active("Canvas/TbIcon"), e.tb);
        // The renderer was disabled before the insertion, so finding it enabled for Xu means the
        // sequence turned it on.
        EXPECT_EQ(bool(card.spriteRenderer->enabled), std::string(e.trans) == "Xu");
        EXPECT_TRUE(Active("Canvas/EnterBaozou")) << "Xzdun offers the rampage mode";
    }
}

TEST_F(Armour, ArmourOnArmourRemovesTheOldArmourFirst) {
    device.curChar->isArmor = true;  // Items/Chest and Items/Arm/Plate are worn
    Insert({0, 0, 1, 0.5f, 0.6f});
    // No frame has been stepped yet: the removal begins inside InsertCard itself.
    EXPECT_EQ(Heard("Audio/off"), 1u);
    EXPECT_TRUE(Active("Device/OffArmorEffect"));
    EXPECT_TRUE(device.curChar->isArmor) << "and the new armour goes on";
    f.stage.Step(0.5 + kFrame);
    EXPECT_FALSE(Exists("CharPos/Hero(Clone)/Items/Chest"));
    EXPECT_FALSE(Exists("CharPos/Hero(Clone)/Items/Arm/Plate"));
    EXPECT_TRUE(Exists(kPiece));
}

TEST_F(Armour, AHybridOnlyPieceIsSkippedOnItsOwnCard) {
    Insert({0, 0, 2, 0.5f, 0.6f}, [](CyberCard& c) { c.armorInfos.front().onlyHyrid = true; });
    // Reaches past the piece's start at 0.5 and its end at 0.6, so its absence cannot be a matter
    // of checking too early.
    f.stage.Step(2);
    EXPECT_FALSE(Exists(kPiece));
    EXPECT_EQ(Heard("Audio/hybrid"), 0u);
}

TEST_F(Armour, AHybridCardPlaysEveryPieceWithSlotVoicesAndOneEffectLinePerPlainSlot) {
    // Slots: left hand a plain card (slot voice "Audio/card/a0"), chest a mix card, right arm an
    // Xu card; only the plain one contributes an effect line.
    HybridArmor& composer = *HybridArmor::instance;
    composer.LhCard = &f.Get<CyberCard>("@ArmorCard");
    CyberCard& mix = f.Get<CyberCard>("@PartnerCard");
    mix.isMix = true;
    // The mix card and the Xu card both get an effect line, so the single child counted at the end
    // shows they were passed over for their kind and not for lack of a line.
    mix.charEffectLine = &f.Find("@EffectLine");
    composer.XiongCard = &mix;
    CyberCard& xu = f.Get<CyberCard>("@Card");
    xu.isXu = true;
    xu.charEffectLine = &f.Find("@EffectLine");
    composer.RaCard = &xu;

    // The first piece is marked onlyHyrid and plays because the card is hybrid; the second, on the
    // chest, gives a slot whose card is a mix.
    Insert({0, 0, 3.98f, 1.0f, 1.88f}, [&](CyberCard& c) {
        c.isHybrid = true;
        c.armorInfos.front().onlyHyrid = true;
        c.armorInfos.push_back({2.6f, 3.48f, &f.Find("@Piece"), ArmorType::xiong});
    });
    f.stage.Step(4.5);
    EXPECT_NEAR(FiredAt(kPiece, "start"), 1.0, 1e-3) << "the hybrid-only piece plays";
    EXPECT_NEAR(FiredAt("CharPos/Hero(Clone)/Items/XiongPos/Piece(Clone)", "start"), 2.6, 1e-3);
    EXPECT_EQ(Heard("Audio/hybrid"), 2u) << "one per piece";
    // The voice follows half a second after the piece's end. 1.88 falls between frames, so the end
    // comes at 1.8833 and the voice near 2.3833, which is why the tolerance is wider here; the
    // same holds for 3.98 below.
    EXPECT_NEAR(HeardAt("Audio/card/a0"), 1.88 + 0.5, 1e-2) << "the left hand's slot voice after its piece";
    EXPECT_EQ(Heard("Audio/card/a0"), 1u) << "the chest's card has no clip to lend";
    EXPECT_NEAR(HeardAt("Audio/finalEffect"), 3.98, 1e-2) << "whatever the card says";
    EXPECT_EQ(f.Find("Device/MultiCharEffectPos").transform().childCount(), 1u);
    EXPECT_FALSE(Exists("EffectLine(Clone)")) << "the hybrid card's own line stays out";
}

TEST_F(Armour, TheMaxCardLightsTheLeftHandAfterThreeAndAHalfSeconds) {
    // The card is recognised by its object's name, so the name is set before the insertion.
    Insert({1, 3, 8, 4, 5}, [](CyberCard& c) { c.gameObject().name = "Max(Clone)"; });
    const char* light = "CharPos/Hero(Clone)/Items/LeftHandPos/MaxLight(Clone)";
    EXPECT_NEAR(FirstTimes(5, {[&] { return Exists(light); }})[0], 3.5, 1e-6);
}

TEST_F(Armour, BackStopsTheSequenceAndEveryPieceAtOnce) {
    // Sets up as much as possible to be still pending at the cancel: the light at 3.5, a second
    // piece from 4.2 to 9, and the final effect with its sound at 8.
    Insert({1, 3, 8, 4, 5}, [this](CyberCard& c) {
        c.gameObject().name = "Max(Clone)";
        c.willPlayFinalEffectSound = true;
        c.armorInfos.push_back({4.2f, 9, &f.Find("@Piece"), ArmorType::xiong});
    });
    // Three seconds is after the scheduling at 2.75 and before the light at 3.5, the earliest of
    // the pending steps.
    f.stage.Step(3);  // the pieces are scheduled, none has come
    device.Back();
    // A new hero and card on which anything left running would go on.
    device.InitChar();
    NewCard();
    // Reaches 13 seconds from the insertion, past the return due at 11.5, so a surviving sequence
    // would have set afterArmor by now.
    f.stage.Step(10);
    EXPECT_FALSE(Exists(kPiece));
    EXPECT_FALSE(Exists("CharPos/Hero(Clone)/Items/XiongPos/Piece(Clone)"));
    EXPECT_FALSE(Exists("CharPos/Hero(Clone)/Items/LeftHandPos/MaxLight(Clone)"));
    EXPECT_FALSE(Exists("EffectLine(Clone)"));
    EXPECT_EQ(Heard("Audio/finalEffect"), 0u);
    EXPECT_EQ(device.morvaneState, MorvaneState::afterHenshin);
    EXPECT_EQ(f.log.Count(LogLevel::error), 0u);
}

}  // namespace
}  // namespace ts::test
