/*
 * Tests a panel that fills a list with one button per skill picture of the form on the stage, each
 * button playing the video of its own name. The stage and its assets are the shared device ones
 * with a hidden panel, an entry template, pictures and videos added. Entries are built when the
 * panel is shown and go when it is hidden, so a test sets up the hero or card first, then shows
 * the panel and lets a frame pass before reading the names in the list. Videos run through the
 * shared VideoManager instance, which blocks input while one plays.
 */
#include <gtest/gtest.h>

#include <map>

#include "Scripts/DeviceStage.h"
#include "SkillButton.h"
#include "SkillPanel.h"
#include "VideoManager.h"
#include "content/Resources.h"
#include "input/Physics2DRaycaster.h"
#include "runtime/Random.h"
#include "ui/Button.h"
#include "ui/Image.h"

namespace ts::test {
namespace {

// The panel, hidden, with its scrolling list; the entry template is a picture that is its own
// button. Skill images: the basic hero "X" has 1, 2 and 4, the armour card's open form "Blaze"
// has 1, and "XSkill1" has two videos, "XSkill2" none.
std::string SkillStage() {
    // The entry's click names the template "@SkillEntry" as its target, yet a press on a copy has
    // to play that copy's video, so the target must follow the copy when the template is cloned.
    return DeviceStageWith(kCards, [](Json& stage) {
        stage["templates"].push_back(Json::parse(R"(
          {"name": "SkillEntry", "rect": {"sizeDelta": [200, 200]},
           "components": [{"type": "Image"}, {"type": "Button", "onClick": [{"target": "@SkillEntry", "op": "ClickSkill"}]},
                          {"type": "SkillButton"}]})"));
        // The list starts at x 40, y -300 so that a reset of the scroll position shows. "XSkill9"
        // sits beside the list, not in it: it has a name like an entry's without being one.
        StageObject(stage, "Canvas")["children"].push_back(Json::parse(R"(
          {"name": "Skills", "rect": {"sizeDelta": [600, 600]}, "active": false,
           "components": [{"type": "SkillPanel", "SkillList": "Canvas/Skills/List", "SkillButtonPre": "@SkillEntry",
                           "uiImageRect": "Canvas/Skills/List"}],
           "children": [{"name": "List", "rect": {"anchoredPosition": [40, -300]}}, {"name": "XSkill9", "rect": {}}]})"));
    });
}

std::vector<Asset> SkillAssets() {
    std::vector<Asset> assets = DeviceAssets();
    // Picture 3 is left out on purpose while 4 exists, so the list has a gap to stop at.
    for (const char* picture : {"XSkill1", "XSkill2", "XSkill4", "BlazeSkill1"})
        assets.push_back({std::string("Image/Skill/") + picture + ".png"});
    for (const char* video : {"XSkill1", "XSkill1s"}) assets.push_back({std::string("Video/") + video + ".mp4", 2});
    return assets;
}

class Skills : public DeviceTest {
protected:
    Skills() : DeviceTest(SkillStage(), SkillAssets()) {}
    // The panel is still inactive when this lookup runs, so it relies on Get finding hidden
    // objects too.
    SkillPanel& panel = f.Get<SkillPanel>("Canvas/Skills");
    // Gives the names in child order, so comparing the result checks the order and the number of
    // entries as well as which ones are there.
    Names Entries() {
        Names names;
        for (Transform* t : f.Find("Canvas/Skills/List").transform().children()) names.push_back(t->gameObject().name);
        return names;
    }
    // The frame after the switch gives hidden entries the time to remove themselves; reading the
    // list before it could still find them.
    void Show(bool on) {
        f.Find("Canvas/Skills").SetActive(on);
        Frame();
    }
    // Both signs of a running video must hold at once: the skip image is on show and the camera's
    // raycaster is off.
    bool Blocked() { return Active("Canvas/Skip") && !f.Get<Physics2DRaycaster>("Main Camera").enabled; }
};

TEST_F(Skills, TheListFollowsTheFormOnTheStage) {
    Show(true);
    EXPECT_EQ(Entries(), Names{}) << "no hero, no card: no form";
    Show(false);

    ToHero();
    Show(true);
    // Pictures 1 and 2 are found, 3 is missing and ends the search, so 4 is not listed although
    // its file exists.
    EXPECT_EQ(Entries(), (Names{"XSkill1", "XSkill2"})) << "in order, up to the first number missing";
    EXPECT_EQ(f.Get<Image>("Canvas/Skills/List/XSkill2").sprite.get(),
              Resources::Of(f.stage)->Load<Sprite>("Image/Skill/XSkill2").get());
    // Showing the panel moves the list from y -300 to 0; x keeps its authored 40, so just the
    // vertical scroll is reset.
    EXPECT_EQ(f.Find("Canvas/Skills/List").transform().localPosition().y, 0) << "back at the top";
    EXPECT_EQ(f.Find("Canvas/Skills/List").transform().localPosition().x, 40);

    Show(false);
    EXPECT_EQ(Entries(), Names{}) << "hidden entries remove themselves";
    // The card decides the form from here on. Open, it gives "Blaze"; closed, it gives Trans1, and
    // the word "null" there counts as no form, so the list is empty instead of showing the
    // pictures of "X".
    NewCard().Trans1 = "null";
    Show(true);
    EXPECT_EQ(Entries(), (Names{"BlazeSkill1"})) << "the card's open form while the device is open";
    Show(false);
    device.isOpen = false;
    Show(true);
    EXPECT_EQ(Entries(), Names{}) << "closed, the card's form \"null\": no form";
}

TEST_F(Skills, ShowingAgainBuildsTheSameEntriesNeverDuplicates) {
    ToHero();
    Show(true);
    Show(true);
    EXPECT_EQ(Entries(), (Names{"XSkill1", "XSkill2"}));
    // With no frame between the two calls, outgoing entries may still be in the list beside new
    // ones of the same names. The mark has to land on the "XSkill1" that is left after the frame.
    f.Find("Canvas/Skills").SetActive(false);  // hidden and shown in one frame
    f.Find("Canvas/Skills").SetActive(true);
    panel.SetRandomSkill("XSkill1");
    Frame();
    EXPECT_EQ(Entries(), (Names{"XSkill1", "XSkill2"}));
    EXPECT_TRUE(f.Get<SkillButton>("Canvas/Skills/List/XSkill1").isRandomSkill) << "the new entry is the one marked";
}

TEST_F(Skills, APressPlaysTheEntrysVideoWithInputBlockedUntilSkipped) {
    ToHero();
    Show(true);
    // Goes through the button's event, which tests the wiring of the template; the second half of
    // the test calls ClickSkill directly.
    f.Get<Button>("Canvas/Skills/List/XSkill1").onClick.Fire();
    f.stage.Step(0.1);
    EXPECT_EQ(VideoManager::instance->curName, "XSkill1");
    EXPECT_TRUE(Blocked());
    VideoManager::instance->Skip();
    EXPECT_FALSE(Blocked());

    f.Get<SkillButton>("Canvas/Skills/List/XSkill2").ClickSkill();  // a skill image without a video
    f.stage.Step(0.1);
    EXPECT_FALSE(Blocked()) << "nothing plays, nothing is left blocked";
}

TEST_F(Skills, ARandomEntryPlaysOneOfItsTwoVariants) {
    ToHero();
    Show(true);
    panel.SetRandomSkill("XSkill9");  // an object of that name that is no entry: passed over
    panel.SetRandomSkill("XSkill3");  // no such entry
    panel.SetRandomSkill("XSkill1");
    EXPECT_FALSE(f.Get<SkillButton>("Canvas/Skills/List/XSkill2").isRandomSkill);
    SkillButton& entry = f.Get<SkillButton>("Canvas/Skills/List/XSkill1");
    ASSERT_TRUE(entry.isRandomSkill);
    // A fixed seed makes the 200 draws below the same on each run.
    Random::Seed(7);
    std::map<std::string, int> played;
    for (int i = 0; i < 200; ++i) {
        entry.ClickSkill();
        // The name is read before any step, so ClickSkill must set it at once. Stopping afterwards
        // lets the next click start from rest.
        ++played[VideoManager::instance->curName];
        VideoManager::instance->StopVideo();
    }
    // Has to come before the lookups below, since indexing a map adds a missing key. An even
    // choice gives about 100 each with a spread of about 7, so 70 leaves a wide margin.
    ASSERT_EQ(played.size(), 2u);
    EXPECT_GT(played["XSkill1"], 70);
    EXPECT_GT(played["XSkill1s"], 70);
}

TEST_F(Skills, WithoutItsContentRectangleThePanelSaysSoAndStillLists) {
    // Cleared before the panel is first shown, because the rectangle is used on showing. Its loss
    // costs an error in the log but not the entries.
    panel.uiImageRect = nullptr;
    ToHero();
    Show(true);
    EXPECT_TRUE(f.log.Contains(LogLevel::error, "uiImageRect"));
    EXPECT_EQ(Entries(), (Names{"XSkill1", "XSkill2"}));
}

}  // namespace
}  // namespace ts::test
