/*
 * Sends back requests to a device stage and checks what BackKey makes of them. A shown panel is
 * closed first, then the shown back control is pressed, then the device goes back by itself; on
 * the start screen a first back shows a hint and a second one in time quits. Back() also steps a
 * frame, so the request has been handled when it returns.
 */
#include <gtest/gtest.h>

#include "BackKey.h"
#include "Morvane.h"
#include "Scripts/DeviceStage.h"
#include "core/Application.h"
#include "input/BackAction.h"
#include "support/StageFixture.h"
#include "ui/Text.h"

namespace ts::test {
namespace {

class BackKeyTest : public ::testing::Test {
protected:
    BackKeyTest() {
        key.backButton = Ref<Button>(backControl);
        // The flag is static and outlives the fixture, so it is cleared before and after each
        // test.
        Application::quitRequested = false;
    }
    ~BackKeyTest() override { Application::quitRequested = false; }

    void Back() {
        BackAction::Of(f.stage)->Request();
        f.stage.Step(Stage::kFixedStep);
    }
    std::string Caption() { return f.Get<RichText>("Canvas/Caption").text; }

    // Has to stay the first member: the ones below are looked up in it as they are initialised.
    StageFixture f{kDeviceStage, {{"Audio/start.wav"}, {"Audio/Morvane/open.wav"}}};
    Morvane& device = f.Get<Morvane>("Device");
    BackKey& key = *f.Find("Device").AddComponent<BackKey>();
    Button* backControl = f.Find("Canvas/BackIcon").AddComponent<Button>();
};

TEST_F(BackKeyTest, OnTheStartScreenASecondBackWithinTheWindowQuits) {
    Back();
    EXPECT_EQ(Caption(), "press back again to quit");
    EXPECT_FALSE(Application::quitRequested);
    f.stage.Step(1.5);
    Back();
    EXPECT_TRUE(Application::quitRequested);
}

TEST_F(BackKeyTest, ABackAfterTheWindowOnlyShowsTheHintAgain) {
    Back();
    // Past the window, while the 1.5 seconds of the test above fall inside it.
    f.stage.Step(2.5);
    EXPECT_EQ(Caption(), "") << "the hint goes with its window";
    Back();
    EXPECT_EQ(Caption(), "press back again to quit");
    EXPECT_FALSE(Application::quitRequested);
}

TEST_F(BackKeyTest, OnAnOpenDeviceItPressesTheBackControlOrGoesBackItself) {
    int clicks = 0;
    backControl->onClick.AddListener([&](const Value&) { ++clicks; });
    device.PressTop();
    f.stage.Step(1.1);
    ASSERT_EQ(device.morvaneState, MorvaneState::afterEnter);

    // The listener only counts, so the device staying open shows that BackKey left the decision to
    // the control.
    f.Find("Canvas/BackIcon").SetActive(true);
    Back();
    EXPECT_EQ(clicks, 1) << "the stage's own control decides what back means";
    EXPECT_TRUE(device.isOpen);

    f.Find("Canvas/BackIcon").SetActive(false);
    Back();
    EXPECT_EQ(device.morvaneState, MorvaneState::beforeEnter);
    EXPECT_FALSE(device.isOpen);
    EXPECT_EQ(Caption(), "") << "going back is not the first back of a quit";
    EXPECT_FALSE(Application::quitRequested);
}

TEST_F(BackKeyTest, AnOpenPanelIsClosedFirstAndAHiddenOneIsPassedOver) {
    GameObject& panelClose = f.Find("Canvas/RemoveRelIcon");
    Button* close = panelClose.AddComponent<Button>();
    int closes = 0;
    close->onClick.AddListener([&](const Value&) {
        ++closes;
        panelClose.SetActive(false);
    });
    // The empty reference comes first to check that it is skipped and the search goes on.
    key.closeButtons = {Ref<Button>(), Ref<Button>(close)};
    device.PressTop();
    f.stage.Step(1.1);
    panelClose.SetActive(true);

    Back();
    EXPECT_EQ(closes, 1);
    EXPECT_EQ(device.morvaneState, MorvaneState::afterEnter) << "only the panel goes";
    Back();
    EXPECT_EQ(closes, 1);
    EXPECT_EQ(device.morvaneState, MorvaneState::beforeEnter);
}

TEST_F(BackKeyTest, BackLeavesItsControlShownYetTheStartScreenStillQuits) {
    // If the shown control took the request here, the second back would not quit.
    f.Find("Canvas/BackIcon").SetActive(true);
    Back();
    Back();
    EXPECT_TRUE(Application::quitRequested);
}

}  // namespace
}  // namespace ts::test
