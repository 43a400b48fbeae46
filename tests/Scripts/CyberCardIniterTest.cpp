/*
 * Presses a card list entry on a device stage and checks which card the device ends up holding.
 * The entry is added to the canvas with a button whose click runs InitCard on the CyberCardIniter
 * beside it, so the tests cover the way from pointer to button to new card.
 */
#include <gtest/gtest.h>

#include "CyberCardIniter.h"
#include "Scripts/DeviceStage.h"
#include "backends/null/NullInput.h"

namespace ts::test {
namespace {

// The card list's entry for the armour card, pressed through its button the way a finger does.
std::string StageWithCardList() {
    return DeviceStageWith(kCards, [](Json& stage) {
        StageObject(stage, "Canvas")["children"].push_back(Json::parse(R"(
          {"name": "Entry", "rect": {"anchoredPosition": [700, 0], "sizeDelta": [180, 240]},
           "components": [{"type": "Image"}, {"type": "Button", "onClick": [{"target": "Canvas/Entry", "op": "InitCard"}]},
                          {"type": "CyberCardIniter", "targetCard": "@ArmorCard",
                           "targetoffArmorEffect": "Device/OffArmorEffect"}]})"));
    });
}

class CardList : public DeviceTest {
protected:
    CardList() : DeviceTest(StageWithCardList()) { Frame(); }
    void Press() {
        // Being an ASSERT in a helper, a missed press leaves Press but not the calling test, which
        // goes on to its own checks.
        ASSERT_TRUE(NullPointer::Of(f.stage).PressOn("Canvas/Entry"));
        // Press and release fall in separate frames, and the second Frame lets the click take
        // effect before the test looks.
        Frame();
        NullPointer::Of(f.stage).Release();
        Frame();
    }
};

TEST_F(CardList, AnEntryBringsItsCardUnderTheCardAnchorWithItsEffect) {
    Press();
    ASSERT_TRUE(device.curCard);
    EXPECT_EQ(device.curCard->gameObject().name, "ArmorCard(Clone)");
    EXPECT_EQ(device.curCard->transform().parent(), device.cardPos.get());
    EXPECT_EQ(device.curCard->targetoffArmorEffect.get(), &f.Find("Device/OffArmorEffect"));
    EXPECT_EQ(Heard("Audio/cardapp"), 1u);

    // A Ref reads as false once its object is destroyed, so it can be tested after the card is
    // gone.
    Ref<GameObject> first = &device.curCard->gameObject();
    Press();
    EXPECT_NE(device.curCard.get(), first->GetComponent<CyberCard>()) << "the new card is the current one";
    // Slightly more than the 0.25 s a pushed-out card takes to leave.
    f.stage.Step(0.3);
    EXPECT_FALSE(first) << "the previous card slid out";
}

TEST_F(CardList, NothingComesWhileAnArmourGoesOn) {
    device.morvaneState = MorvaneState::loadingArmor;
    Press();
    EXPECT_FALSE(device.curCard);
    EXPECT_EQ(Heard("Audio/cardapp"), 0u);
}

}  // namespace
}  // namespace ts::test
