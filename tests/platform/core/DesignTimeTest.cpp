/*
 * Follows which lifecycle calls components receive while a stage is being designed, and how that
 * changes once it plays. The probes write "object.Call" lines into a journal shared by the whole
 * process; a test acts on the stage, then takes the lines and compares them in order. Every
 * comparison therefore depends on the journal having been emptied just before the step under test.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "runtime/Log.h"
#include "support/Probe.h"

namespace ts::test {
namespace {

using Lines = std::vector<std::string>;

class DesignTime : public ::testing::Test {
protected:
    void SetUp() override { Journal().clear(); }
    // Copies the journal and empties it, so the next check sees only what happened in between.
    // Called without using the result, it throws away lines from setup.
    Lines Take() {
        Lines j = Journal();
        Journal().clear();
        return j;
    }
    Stage stage;
};

TEST_F(DesignTime, OnlyTypesThatAskForItRunWhileDesigned) {
    GameObject* plain = stage.CreateObject("plain");
    plain->AddComponent<Probe>();
    GameObject* designed = stage.CreateObject("designed");
    auto* d = designed->AddComponent<DesignProbe>();
    EXPECT_TRUE(Take().empty()) << "loading is not designing";

    stage.RunDesignFrame();
    stage.RunDesignFrame();
    EXPECT_FALSE(stage.playing());
    // Two frames give five lines: creation, activation and the first frame come once, OnFrame
    // comes twice. The plain Probe adds none.
    EXPECT_EQ(Take(), (Lines{"designed.OnCreate", "designed.OnActivate", "designed.OnFirstFrame", "designed.OnFrame",
                             "designed.OnFrame"}));
    EXPECT_EQ(stage.clock().frameCount(), 0) << "game time stands still";

    EXPECT_TRUE(stage.SettingsEdited(*d));
    EXPECT_FALSE(stage.SettingsEdited(*plain->GetComponent<Probe>())) << "not designed: nothing reacts";
    // The frame run while the object is inactive leaves no OnFrame line, and coming back does not
    // repeat OnCreate or OnFirstFrame.
    designed->SetActive(false);
    stage.RunDesignFrame();
    designed->SetActive(true);
    EXPECT_EQ(Take(), (Lines{"designed.OnSettingsEdited", "designed.OnDeactivate", "designed.OnActivate"}));

    GameObject* later = stage.CreateObject("later");
    later->AddComponent<DesignProbe>();
    later->AddComponent<Probe>();
    stage.Destroy(later);  // immediate at design time
    // The Probe on the same object was never started at design time, so its destruction is silent
    // as well.
    EXPECT_EQ(Take(), (Lines{"later.OnCreate", "later.OnActivate", "later.OnDeactivate", "later.OnDestroyed"}));

    stage.Play();
    EXPECT_EQ(Take(), (Lines{"designed.OnDeactivate", "plain.OnCreate", "plain.OnActivate", "designed.OnCreate",
                             "designed.OnActivate"}))
        << "playing starts every component from its creation";
    // Both objects get OnFirstFrame before either gets OnFrame.
    stage.Step(Stage::kFixedStep);
    EXPECT_EQ(Take(), (Lines{"plain.OnFirstFrame", "designed.OnFirstFrame", "plain.OnFrame", "designed.OnFrame"}));
    stage.RunDesignFrame();
    EXPECT_TRUE(Take().empty()) << "no design frames while playing";
}

TEST_F(DesignTime, ChildrenChangedReachesTheParentOnly) {
    stage.Play();
    GameObject* a = stage.CreateObject("a");
    a->AddComponent<DesignProbe>();
    GameObject* b = stage.CreateObject("b");
    b->AddComponent<DesignProbe>();
    Take();

    GameObject* x = stage.CreateObject("x", &a->transform());
    GameObject* y = stage.CreateObject("y", &a->transform());
    stage.CreateObject("deep", &x->transform());
    EXPECT_EQ(Take(), (Lines{"a.OnChildrenChanged", "a.OnChildrenChanged"})) << "not for grandchildren";

    y->transform().SetSiblingIndex(0);
    x->transform().SetParent(&b->transform());
    // The first line for a comes from the reordering, the second from x leaving; b hears of its
    // arrival.
    EXPECT_EQ(Take(), (Lines{"a.OnChildrenChanged", "a.OnChildrenChanged", "b.OnChildrenChanged"}));

    stage.Destroy(y);
    EXPECT_TRUE(Take().empty()) << "a child destroyed while playing goes at the end of the frame";
    stage.Step(Stage::kFixedStep);
    Lines frame = Take();
    // Counted instead of compared as a whole, since the frame also records other calls.
    EXPECT_EQ(std::count(frame.begin(), frame.end(), "a.OnChildrenChanged"), 1);

    a->SetActive(false);
    Take();
    stage.CreateObject("z", &a->transform());
    EXPECT_TRUE(Take().empty()) << "an inactive parent hears nothing";
    a->SetActive(true);
    GameObject* t = stage.CreateTemplate("T");
    stage.CreateObject("inner", &t->transform());
    Take();
    stage.Clone(*t, &a->transform());
    EXPECT_EQ(Take(), (Lines{"a.OnChildrenChanged"})) << "once for a whole cloned tree";
}

}  // namespace
}  // namespace ts::test
