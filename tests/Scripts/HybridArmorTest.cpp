/*
 * Checks how slot cards are combined into one hybrid armour, from the composer panel to the pieces
 * appearing on the hero. A JSON stage supplies cards, pieces, slot pictures and dispensers, and
 * the fixture looks these objects up by path. A test shows the panel, selects a slot and dispenses
 * a card into it; StartHybrid then turns the filled slots into a new current card with its own
 * timeline. Starting needs a hero, no armour in progress and a hidden blade, so the order of
 * ToHero, Fill and StartHybrid matters. The table cases compare computed timelines, while the
 * other tests observe slots, state, sounds and log messages.
 */
#include <gtest/gtest.h>

#include <map>

#include "CyberCardIniter.h"
#include "HybridArmor.h"
#include "Scripts/DeviceStage.h"

namespace ts::test {
namespace {

// Two slot cards with pictures: "Chest" has a chest piece and a left-hand piece, "Hands" two
// left-hand pieces (the second one for hybrids only) and a right-hand piece never taken into a
// hybrid. The composer's panel, its slot pictures, the card list it opens and one dispenser per
// card; the hybrid card starts its pieces at once (no "insert1", no character effect).
const char* kSlotCards = R"([
  {"name": "Chest", "components": [{"type": "SpriteRenderer", "sprite": "Image/Chest"},
     {"type": "CyberCard", "haveArmor": true, "insertrelAudio": "Audio/card/insertrel", "audioClipsA": ["Audio/card/a0"],
      "armorInfos": [{"startTime": 3, "endTime": 4, "armorPre": "@ChestPiece", "armorType": "xiong"},
                     {"startTime": 5, "endTime": 6, "armorPre": "@HandPiece", "armorType": "lefthand"}]}]},
  {"name": "Hands", "components": [{"type": "SpriteRenderer", "sprite": "Image/Hands"},
     {"type": "CyberCard", "haveArmor": true, "haveRel": true,
      "armorInfos": [{"startTime": 1, "endTime": 2, "armorPre": "@HandPiece", "armorType": "lefthand"},
                     {"startTime": 2, "endTime": 3, "armorPre": "@GlovePiece", "armorType": "lefthand", "onlyHyrid": true},
                     {"startTime": 3, "endTime": 4, "armorPre": "@HandPiece", "armorType": "righthand", "onlyNormal": true}]}]},
  {"name": "ChestPiece", "tag": "Armor", "components": [{"type": "Animator"}]},
  {"name": "HandPiece", "tag": "Armor", "components": [{"type": "Animator"}]},
  {"name": "GlovePiece", "tag": "Armor", "components": [{"type": "Animator"}]},
  {"name": "Hybrid", "components": [{"type": "CyberCard", "isHybrid": true, "haveArmor": true}]}
])";

// Extends the common device stage through a callback that edits its JSON before the stage is
// built. Paths written here, such as "Canvas/Hybrid/Lh", are the ones the fixture's lookups use,
// so both must change together.
std::string ComposerStage() {
    return DeviceStageWith(kCards, [](Json& stage) {
        for (Json& t : Json::parse(kSlotCards)) stage["templates"].push_back(std::move(t));
        Json& canvas = StageObject(stage, "Canvas")["children"];
        // The panel starts hidden, and a dispensed card reaches a slot only while it is shown;
        // that is why Fill activates it first.
        Json panel = {{"name", "Hybrid"}, {"rect", Json::object()}, {"active", false}};
        Json& composer = StageObject(stage, "Composer")["components"][0];
        for (const char* slot : {"Xiong", "La", "Ra", "Lh", "Rh", "Ldl", "Rdl"}) {
            panel["children"].push_back(
                {{"name", slot}, {"rect", Json::object()}, {"components", {{{"type", "Image"}}}}});
            // The composer's field name and the picture's path both come from the slot name: "Lh"
            // gives "LhImg" pointing to "Canvas/Hybrid/Lh".
            composer[std::string(slot) + "Img"] = std::string("Canvas/Hybrid/") + slot;
        }
        // Added after the loop, so the panel already carries its seven slot pictures.
        canvas.push_back(panel);
        canvas.push_back(Json::parse(R"({"name": "CardList", "rect": {}, "active": false})"));
        for (const char* card : {"Chest", "Hands"})
            canvas.push_back(
                {{"name", std::string("Deal") + card},
                 {"rect", Json::object()},
                 {"components", {{{"type", "CyberCardIniter"}, {"targetCard", std::string("@") + card}}}}});
        composer["blankSprite"] = "Image/Blank";
        composer["panel"] = "Canvas/Hybrid";
        composer["cardpanel"] = "Canvas/CardList";
        composer["hybridCardPre"] = "@Hybrid";
        composer["offEffect"] = "Device/OffArmorEffect";
    });
}

std::vector<Asset> ComposerAssets() {
    std::vector<Asset> assets = DeviceAssets();
    for (const char* picture : {"Image/Blank.png", "Image/Chest.png", "Image/Hands.png"}) assets.push_back({picture});
    // Tests count this sound to tell whether a hybrid went ahead: it is heard once for a started
    // one and not at all for an empty composition.
    assets.push_back({"Audio/Xcap2.wav"});
    assets.push_back({"Audio/Card/Cgml/insert.wav"});
    return assets;
}

// Each test gets a newly built stage, so filled slots, the current card and sound counts don't
// carry over between tests.
class Composer : public DeviceTest {
protected:
    Composer() : DeviceTest(ComposerStage(), ComposerAssets()) {}
    // Binding the reference here works because the base class, which builds the stage, is
    // constructed before the members of this class.
    HybridArmor& composer = f.Get<HybridArmor>("Composer");
    CyberCard& Template(const char* name) { return f.Get<CyberCard>(std::string("@") + name); }
    // Returns the raw pointer so that tests compare sprite identity; the result is null for a slot
    // that has never been given a picture.
    const Sprite* Picture(const char* slot) { return f.Get<Image>(std::string("Canvas/Hybrid/") + slot).sprite.get(); }
    const Sprite* PictureOf(const char* card) { return f.Get<SpriteRenderer>(std::string("@") + card).sprite.get(); }
    void Deal(const char* card) { f.Get<CyberCardIniter>(std::string("Canvas/Deal") + card).InitCard(); }
    // Fills slots through the panel, as a user does: select the slot, then dispense the card.
    void Fill(ArmorType slot, const char* card) {
        f.Find("Canvas/Hybrid").SetActive(true);
        // Set directly instead of through SetType, which would empty a slot that is already filled
        // and so could not be used to replace its card.
        composer.targetArmorType = slot;
        Deal(card);
    }
};

TEST_F(Composer, TheCardListFillsTheSelectedSlotWhileThePanelIsShown) {
    Fill(ArmorType::lefthand, "Chest");
    EXPECT_EQ(composer.LhCard.get(), &Template("Chest"));
    EXPECT_EQ(Picture("Lh"), PictureOf("Chest")) << "the template's own picture, though its card took none";
    EXPECT_FALSE(device.curCard) << "no card dealt onto the stage";
    EXPECT_EQ(Heard("Audio/cardapp"), 0u);
    EXPECT_EQ(Heard("Audio/card/insertrel"), 1u);

    Deal("Hands");  // the same slot again: the second card replaces the first
    EXPECT_EQ(composer.LhCard.get(), &Template("Hands"));
    EXPECT_EQ(Picture("Lh"), PictureOf("Hands"));
    EXPECT_EQ(Heard("Audio/Card/Cgml/insert"), 1u) << "a card with a partner has the partner's insertion sound";

    // SetType acts as a toggle on the slot's content, so the same call is made twice: the first
    // removes the card and leaves the list closed, the second finds the slot empty and opens the
    // list.
    composer.SetType(int(ArmorType::lefthand));  // a filled slot: emptied
    EXPECT_FALSE(composer.LhCard);
    EXPECT_EQ(Picture("Lh"), composer.blankSprite.get());
    EXPECT_FALSE(Active("Canvas/CardList"));
    composer.SetType(int(ArmorType::lefthand));  // an empty one: the card list opens for it
    EXPECT_TRUE(Active("Canvas/CardList"));
    EXPECT_EQ(composer.targetArmorType, ArmorType::lefthand);

    f.Find("Canvas/Hybrid").SetActive(false);
    Deal("Chest");
    EXPECT_TRUE(device.curCard) << "with the panel hidden the card comes onto the stage";
    // The left hand is still the selected slot here, so its staying empty shows that the hidden
    // panel alone decides where the card goes.
    EXPECT_FALSE(composer.LhCard);
}

TEST_F(Composer, ASlotOutsideTheSevenIsReportedAndChangesNothing) {
    Fill(ArmorType::xiong, "Chest");
    // The unknown type warns once on selection and once more when a card is dispensed for it,
    // which makes the two warnings counted below.
    composer.SetType(9);
    EXPECT_TRUE(f.log.Contains(LogLevel::warning, "未处理的护甲类型: 9"));
    EXPECT_TRUE(Active("Canvas/CardList")) << "taken as an empty slot";
    Deal("Hands");
    EXPECT_EQ(f.log.Count(LogLevel::warning), 2u);
    EXPECT_EQ(composer.XiongCard.get(), &Template("Chest"));
    // Null is stricter than blank: emptying a slot gives it the blank sprite, so null shows that
    // these pictures were never written at all.
    for (const char* slot : {"La", "Ra", "Lh", "Rh", "Ldl", "Rdl"}) EXPECT_EQ(Picture(slot), nullptr) << slot;
}

TEST_F(Composer, DealsNothingWhileAnArmourGoesOn) {
    f.Find("Canvas/Hybrid").SetActive(true);
    // The state is forced instead of playing a real armour, which keeps the shown panel and the
    // busy state as the only conditions in effect.
    device.morvaneState = MorvaneState::loadingArmor;
    Deal("Chest");
    EXPECT_FALSE(composer.XiongCard);
    EXPECT_EQ(Heard("Audio/card/insertrel"), 0u);
}

// One expected entry of the hybrid's timeline. The last field has a default, so a row names it
// only for a piece marked for hybrids.
struct Piece {
    ArmorType slot;
    const char* armorPre;
    float startTime, endTime;
    bool onlyHyrid = false;
};
struct Composition {
    const char* name;
    // The map holds one card per slot and iterates in enum order, so slots are filled in that
    // order however a row lists them.
    std::map<ArmorType, const char*> slots;
    std::vector<Piece> timeline;
    float finalTime;
};

class Timelines : public Composer, public ::testing::WithParamInterface<Composition> {};

TEST_P(Timelines, LayThePiecesOutSlotBySlot) {
    // The hero must be present before StartHybrid, which otherwise creates no card.
    ToHero();
    for (const auto& [slot, card] : GetParam().slots) Fill(slot, card);
    composer.StartHybrid();
    ASSERT_TRUE(device.curCard);
    const CyberCard& hybrid = *device.curCard;
    // Fatal on a mismatch, because the loop below indexes the expected timeline by the hybrid's
    // own size.
    ASSERT_EQ(hybrid.armorInfos.size(), GetParam().timeline.size());
    for (size_t i = 0; i < hybrid.armorInfos.size(); ++i) {
        const CyberCard::ArmorInfo& got = hybrid.armorInfos[i];
        const Piece& want = GetParam().timeline[i];
        EXPECT_EQ(got.armorType, want.slot) << i;
        // Compares addresses, so the entry must refer to the piece template itself and not to a
        // copy of it.
        EXPECT_EQ(got.armorPre.get(), &f.Find(std::string("@") + want.armorPre)) << i;
        EXPECT_FLOAT_EQ(got.startTime, want.startTime) << i;
        EXPECT_FLOAT_EQ(got.endTime, want.endTime) << i;
        EXPECT_EQ(got.onlyHyrid, want.onlyHyrid) << i;
        EXPECT_FALSE(got.onlyNormal) << i;
    }
    EXPECT_FLOAT_EQ(hybrid.finalTime, GetParam().finalTime);
}

INSTANTIATE_TEST_SUITE_P(
    Table, Timelines,
    ::testing::Values(
        // The left hand comes before the chest, whatever the order of filling.
        Composition{"ChestAndLeftHand",
                    {{ArmorType::xiong, "Chest"}, {ArmorType::lefthand, "Chest"}},
                    {{ArmorType::lefthand, "HandPiece", 1.0f, 1.88f}, {ArmorType::xiong, "ChestPiece", 2.6f, 3.48f}},
                    3.98f},
        // Both left-hand pieces in list order, the hybrid-only one with its mark; the right-hand
        // piece is for normal use only and a slot whose card has nothing for it adds nothing.
        Composition{
            "TwoPiecesOfOneSlot",
            {{ArmorType::lefthand, "Hands"}, {ArmorType::righthand, "Hands"}, {ArmorType::rightarm, "Chest"}},
            {{ArmorType::lefthand, "HandPiece", 1.0f, 1.88f}, {ArmorType::lefthand, "GlovePiece", 2.6f, 3.48f, true}},
            3.98f},
        Composition{"AllSevenSlots",
                    {{ArmorType::xiong, "Chest"},
                     {ArmorType::leftarm, "Hands"},
                     {ArmorType::rightarm, "Hands"},
                     {ArmorType::lefthand, "Hands"},
                     {ArmorType::righthand, "Chest"},
                     {ArmorType::leftdownleg, "Chest"},
                     {ArmorType::rightdownleg, "Hands"}},
                    {{ArmorType::lefthand, "HandPiece", 1.0f, 1.88f},
                     {ArmorType::lefthand, "GlovePiece", 2.6f, 3.48f, true},
                     {ArmorType::xiong, "ChestPiece", 4.2f, 5.08f}},
                    5.58f}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Composer, AHybridPushesTheCardOutAndPlaysItsPiecesWithTheirSlotVoices) {
    ToHero();
    Fill(ArmorType::xiong, "Chest");
    Fill(ArmorType::lefthand, "Chest");
    // A normal card is current before the hybrid starts, so the test can follow its removal; the
    // reference turns false once that card is gone.
    Ref<CyberCard> before = &NewCard();
    const double start = Now();
    composer.StartHybrid();
    ASSERT_NE(device.curCard.get(), before.get());
    EXPECT_EQ(device.curCard->gameObject().name, "Hybrid(Clone)");
    EXPECT_EQ(device.curCard->targetoffArmorEffect.get(), composer.offEffect.get());
    EXPECT_EQ(device.morvaneState, MorvaneState::loadingArmor);
    EXPECT_EQ(Heard("Audio/Xcap2"), 1u);

    const char* chest = "CharPos/Hero(Clone)/Items/XiongPos/ChestPiece(Clone)";
    while (!f.stage.Find(chest)) Frame();
    // The chest is the second piece after the left hand, hence 1.0 + 1.6 = 2.6 seconds, with one
    // and a half fixed steps of tolerance for frame timing.
    EXPECT_NEAR(Now() - start, 2.6, 1.5 * Stage::kFixedStep);
    EXPECT_FALSE(before) << "the card that was current slid out";
    // About 1.4 seconds of the 3.98 second timeline remain here, so 7.5 more run well past its end
    // and let the closing effect play.
    f.stage.Step(4.0 + 3.5);
    EXPECT_EQ(device.morvaneState, MorvaneState::afterArmor);
    // Both slots hold the same card, so its single voice clip is counted twice, once for the left
    // hand and once for the chest.
    EXPECT_EQ(Heard("Audio/card/a0"), 2u) << "each slot's voice after its piece";
    EXPECT_EQ(Heard("Audio/finalEffect"), 1u);
}

TEST_F(Composer, AHybridIsRefusedWithoutAHeroDuringAnArmourAndWithTheBladeShown) {
    Fill(ArmorType::xiong, "Chest");
    composer.StartHybrid();
    EXPECT_FALSE(device.curCard) << "no hero: not even a clone";

    ToHero();
    composer.StartHybrid();
    Ref<CyberCard> first = device.curCard;
    composer.StartHybrid();  // a second press while the first hybrid goes on
    EXPECT_EQ(device.curCard.get(), first.get());
    EXPECT_EQ(Heard("Audio/Xcap2"), 1u);

    f.stage.Step(10);
    // Confirms that the first hybrid has finished, so the refusal below comes from the shown blade
    // and not from an armour still in progress.
    ASSERT_EQ(device.morvaneState, MorvaneState::afterArmor);
    f.Find("Blade/Img").SetActive(true);
    composer.StartHybrid();
    EXPECT_EQ(device.curCard.get(), first.get());
}

TEST_F(Composer, AnEmptyCompositionLeavesTheCurrentCardAndSaysSo) {
    ToHero();
    // The slot is filled, yet its only matching piece is marked onlyNormal, so the composed
    // timeline has no entries.
    Fill(ArmorType::righthand, "Hands");  // only a piece for normal use
    Ref<CyberCard> card = &NewCard();
    composer.StartHybrid();
    // Gives a wrongly started hybrid time to show itself before the old card, the state and the
    // sound count are checked.
    f.stage.Step(0.5);
    EXPECT_TRUE(card);
    EXPECT_EQ(device.curCard.get(), card.get());
    EXPECT_EQ(device.morvaneState, MorvaneState::afterHenshin);
    EXPECT_EQ(Heard("Audio/Xcap2"), 0u);
    EXPECT_TRUE(f.log.Contains(LogLevel::info, "hybrid armour: no slot card has a piece for its slot"));
}

}  // namespace
}  // namespace ts::test
