/*
 * Pins down when component callbacks run and in which order. Probe components write lines such as
 * "a.OnFrame" to a shared journal; a test acts on the stage, compares the whole journal, and
 * clears it before the next action so that each comparison covers one step. Stepping by
 * `Stage::kFixedStep` runs a single frame. The clock test at the end needs no probes and checks
 * how stepped time turns into frames.
 */
#include <gtest/gtest.h>

#include "runtime/Log.h"
#include "support/Probe.h"

namespace ts::test {
namespace {

using Lines = std::vector<std::string>;

class Lifecycle : public ::testing::Test {
protected:
    // The journal does not belong to the stage, so lines from an earlier test would otherwise
    // still be in it.
    void SetUp() override { Journal().clear(); }
    Stage stage;
};

TEST_F(Lifecycle, OrderWithinAndAcrossFrames) {
    GameObject* a = stage.CreateObject("a");
    a->AddComponent<Probe>();
    GameObject* b = stage.CreateObject("b", &a->transform());
    b->AddComponent<Probe>();
    EXPECT_TRUE(Journal().empty()) << "no hooks at design time";

    // Play goes object by object: `a` is created and activated before `b` is created. In the first
    // frame the grouping changes, and both first-frame hooks come before either frame hook.
    stage.Play();
    EXPECT_EQ(Journal(), (Lines{"a.OnCreate", "a.OnActivate", "b.OnCreate", "b.OnActivate"}));
    Journal().clear();
    stage.Step(Stage::kFixedStep);
    EXPECT_EQ(Journal(), (Lines{"a.OnFirstFrame", "b.OnFirstFrame", "a.OnFrame", "b.OnFrame"}));
    Journal().clear();
    stage.Step(Stage::kFixedStep);
    EXPECT_EQ(Journal(), (Lines{"a.OnFrame", "b.OnFrame"}));
}

TEST_F(Lifecycle, DeactivationReachesChildrenAndReactivationDoesNotCreateAgain) {
    stage.Play();
    GameObject* a = stage.CreateObject("a");
    a->AddComponent<Probe>();
    GameObject* b = stage.CreateObject("b", &a->transform());
    b->AddComponent<Probe>();
    stage.Step(Stage::kFixedStep);
    Journal().clear();

    // Switching off the parent leaves the child's own flag set, which is why switching the parent
    // on again is enough to bring the child back.
    a->SetActive(false);
    EXPECT_FALSE(b->activeInHierarchy());
    EXPECT_TRUE(b->activeSelf());
    EXPECT_EQ(Journal(), (Lines{"a.OnDeactivate", "b.OnDeactivate"}));
    Journal().clear();
    stage.Step(Stage::kFixedStep);
    EXPECT_TRUE(Journal().empty()) << "inactive objects get no frames";

    a->SetActive(true);
    // Neither OnCreate nor OnFirstFrame appears a second time after reactivation.
    stage.Step(Stage::kFixedStep);
    EXPECT_EQ(Journal(), (Lines{"a.OnActivate", "b.OnActivate", "a.OnFrame", "b.OnFrame"}));
}

TEST_F(Lifecycle, InactiveObjectIsCreatedOnlyWhenFirstActivated) {
    stage.Play();
    GameObject* a = stage.CreateObject("a");
    a->SetActive(false);
    // Adding to an inactive object runs no hook. The later `SetActive(true)` runs both of them
    // inside the call, without a step.
    a->AddComponent<Probe>();
    EXPECT_TRUE(Journal().empty());
    a->SetActive(true);
    EXPECT_EQ(Journal(), (Lines{"a.OnCreate", "a.OnActivate"}));
}

TEST_F(Lifecycle, SwitchedOffComponentIsCreatedButNotActivated) {
    stage.Play();
    GameObject* a = stage.CreateObject("a");
    // The object is inactive while the component is added, so `enabled` can be cleared before any
    // hook has run. On an active object, OnCreate and OnActivate would already have happened
    // inside `AddComponent`.
    a->SetActive(false);
    Probe* p = a->AddComponent<Probe>();
    p->enabled = false;
    a->SetActive(true);
    stage.Step(Stage::kFixedStep);
    EXPECT_EQ(Journal(), (Lines{"a.OnCreate"}));
    Journal().clear();
    // The held-back OnActivate and OnFirstFrame both arrive by the end of the next frame, together
    // with its OnFrame.
    p->enabled = true;
    stage.Step(Stage::kFixedStep);
    EXPECT_EQ(Journal(), (Lines{"a.OnActivate", "a.OnFirstFrame", "a.OnFrame"}));
}

TEST_F(Lifecycle, ComponentAddedDuringFrameStartsNextFrame) {
    stage.Play();
    stage.Step(Stage::kFixedStep);
    GameObject* a = stage.CreateObject("a");
    a->AddComponent<Probe>();
    // No step has run since the component was added, so these two hooks came from `AddComponent`
    // itself. The first-frame hook waits for the following step.
    EXPECT_EQ(Journal(), (Lines{"a.OnCreate", "a.OnActivate"})) << "created at once while playing";
    Journal().clear();
    stage.Step(Stage::kFixedStep);
    EXPECT_EQ(Journal(), (Lines{"a.OnFirstFrame", "a.OnFrame"}));
}

TEST_F(Lifecycle, DestroyIsDeferredToTheEndOfTheFrame) {
    stage.Play();
    GameObject* a = stage.CreateObject("a");
    a->AddComponent<Probe>();
    GameObject* child = stage.CreateObject("child", &a->transform());
    child->AddComponent<Probe>();
    // A `Ref` tests false once its object is gone, so these two can be checked after the
    // destruction, when the raw pointers may no longer be used.
    Ref<GameObject> ref(a), childRef(child);
    stage.Step(Stage::kFixedStep);
    Journal().clear();

    stage.Destroy(a);
    EXPECT_TRUE(ref) << "still alive until the end of the frame";
    EXPECT_EQ(stage.Find("a/child"), child);
    stage.Step(Stage::kFixedStep);
    EXPECT_FALSE(ref);
    EXPECT_FALSE(childRef);
    EXPECT_EQ(stage.Find("a"), nullptr);
    // The frame still ran for it, then children were torn down before their parent.
    EXPECT_EQ(Journal(), (Lines{"a.OnFrame", "child.OnFrame", "child.OnDeactivate", "child.OnDestroyed",
                                "a.OnDeactivate", "a.OnDestroyed"}));
}

TEST_F(Lifecycle, DestroyAtDesignTimeIsImmediateAndSilent) {
    GameObject* a = stage.CreateObject("a");
    a->AddComponent<Probe>();
    Ref<GameObject> ref(a);
    // The stage is not playing: the object goes inside the call, and as its hooks had not begun,
    // no OnDestroyed is reported.
    stage.Destroy(a);
    EXPECT_FALSE(ref);
    EXPECT_TRUE(Journal().empty());
}

TEST_F(Lifecycle, FailingFrameCostsOnlyThatCallback) {
    LogCapture log;
    stage.Play();
    GameObject* a = stage.CreateObject("a");
    a->AddComponent<Probe>()->throwOnFrame = true;
    GameObject* b = stage.CreateObject("b");
    b->AddComponent<Probe>();
    stage.Step(Stage::kFixedStep);
    // The exception thrown for `a` does not keep `b` from its frame. It ends up in the log with
    // the name of the object it came from.
    EXPECT_EQ(Journal().back(), "b.OnFrame");
    ASSERT_EQ(log.Count(LogLevel::exception), 1u);
    EXPECT_EQ(log.entries()[0].contextName, "a");
}

TEST_F(Lifecycle, ComponentWithoutFrameHookLeavesTheFrameList) {
    stage.Play();
    GameObject* a = stage.CreateObject("a");
    Ref<Quiet> q(a->AddComponent<Quiet>());
    // Six frames at 1/60 s. The component has to stay alive through them although it has no frame
    // hook to run.
    stage.Step(0.1f);
    EXPECT_TRUE(q);
    // Destroys the component alone; its object stays and is queried below.
    stage.Destroy(q.get());
    stage.Step(Stage::kFixedStep);
    EXPECT_FALSE(q);
    EXPECT_TRUE(a->GetComponent<Quiet>() == nullptr);
}

TEST(Clock, FixedStepsAndTimeScale) {
    Stage stage;
    // The clock advances without `Play()`: one second makes 60 frames. With a time scale of 0 the
    // next half second counts only as unscaled time, giving 1.0 scaled and 1.5 unscaled.
    stage.Step(1.0f);
    EXPECT_EQ(stage.clock().frameCount(), 60);
    EXPECT_NEAR(stage.clock().time(), 1.0, 1e-9);
    stage.clock().setTimeScale(0);
    stage.Step(0.5f);
    EXPECT_NEAR(stage.clock().time(), 1.0, 1e-9) << "time scale 0 freezes game time";
    EXPECT_NEAR(stage.clock().unscaledTime(), 1.5, 1e-9);
    EXPECT_EQ(stage.clock().deltaTime(), 0.f);
    EXPECT_FLOAT_EQ(stage.clock().unscaledDeltaTime(), Stage::kFixedStep);
}

}  // namespace
}  // namespace ts::test
