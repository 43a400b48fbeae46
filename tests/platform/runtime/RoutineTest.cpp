/*
 * Starts coroutines on a component, steps the stage's clock, and compares the frame numbers they
 * noted with the frames they should have resumed on. The fixture supplies a playing stage and one
 * probe; a test starts a routine on the probe, steps time, then reads the vector the routine wrote
 * to. Later tests stop routines, deactivate or destroy their object, or let one fail midway.
 */
#include <gtest/gtest.h>

#include "runtime/Log.h"
#include "runtime/Ref.h"
#include "support/Probe.h"

namespace ts::test {
namespace {

// Each step notes the frame it ran in.
Routine Steps(std::vector<int64_t>& frames, const Clock& clock, double wait, int steps) {
    // The coroutine holds `frames` and `clock` by reference across its waits, so both must outlive
    // it.
    for (int i = 0; i < steps; ++i) {
        frames.push_back(clock.frameCount());
        co_await Seconds(wait);
    }
    // A finished run therefore leaves steps + 1 entries.
    frames.push_back(clock.frameCount());
}

class Routines : public ::testing::Test {
protected:
    void SetUp() override {
        stage.Play();
        owner = stage.CreateObject("owner");
        probe = owner->AddComponent<Probe>();
    }
    Stage stage;
    GameObject* owner = nullptr;
    Probe* probe = nullptr;
    std::vector<int64_t> frames;
};

TEST_F(Routines, FirstStepRunsInsideTheStartingCall) {
    // No step follows, so the entry can only come from the stretch before the first wait.
    probe->StartRoutine(Steps(frames, stage.clock(), 1, 1));
    EXPECT_EQ(frames, (std::vector<int64_t>{0}));
}

struct WaitCase {
    // Becomes the test's suffix, so it must be unique and made of letters, digits or underscores.
    const char* name;
    double wait;
    std::vector<int64_t> frames;
};

class RoutineWaits : public Routines, public ::testing::WithParamInterface<WaitCase> {};

// Half a second is 30 frames, so 1 leads to 31 and 61. 0.51 s is 30.6 frames: due at 31.6, it
// resumes on 32.
TEST_P(RoutineWaits, ResumeOnTheFirstFrameAtOrPastTheWait) {
    stage.Step(Stage::kFixedStep);  // start at frame 1, time 1/60
    probe->StartRoutine(Steps(frames, stage.clock(), GetParam().wait, 2));
    // 120 frames, well past the last expected one, 63.
    stage.Step(2.0);
    EXPECT_EQ(frames, GetParam().frames);
}

INSTANTIATE_TEST_SUITE_P(Table, RoutineWaits,
                         ::testing::Values(WaitCase{"Zero", 0, {1, 2, 3}},  // resumes next frame
                                           WaitCase{"Negative", -1, {1, 2, 3}},
                                           WaitCase{"OnAFrameBoundary", 0.5, {1, 31, 61}},
                                           WaitCase{"BetweenFrames", 0.51, {1, 32, 63}},  // the later one
                                           WaitCase{"AMillisecond", 0.001, {1, 2, 3}}),   // never the same frame
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Routines, NextFrameAndUntil) {
    bool go = false;
    // State comes in as parameters because a lambda's captures live in the lambda object, not in
    // the coroutine.
    auto r = [](std::vector<int64_t>& f, const Clock& c, bool& gate) -> Routine {
        co_await NextFrame();
        f.push_back(c.frameCount());
        co_await Until([&gate] { return gate; });
        f.push_back(c.frameCount());
    };
    probe->StartRoutine(r(frames, stage.clock(), go));
    stage.Step(5 * Stage::kFixedStep);
    // Set between steps, so frame 6 is the first that can see the gate open.
    go = true;
    stage.Step(Stage::kFixedStep);
    EXPECT_EQ(frames, (std::vector<int64_t>{1, 6}));
}

TEST_F(Routines, StopOneAndStopAll) {
    std::vector<int64_t> other;
    RoutineId a = probe->StartRoutine(Steps(frames, stage.clock(), 0, 10));
    probe->StartRoutine(Steps(other, stage.clock(), 0, 10));
    stage.Step(Stage::kFixedStep);
    probe->StopRoutine(a);
    EXPECT_FALSE(probe->IsRoutineRunning(a));
    stage.Step(Stage::kFixedStep);
    // One entry from the start and one from the first step; the second step reaches only `other`.
    EXPECT_EQ(frames.size(), 2u);
    EXPECT_EQ(other.size(), 3u);
    probe->StopAllRoutines();
    stage.Step(Stage::kFixedStep);
    EXPECT_EQ(other.size(), 3u);
    EXPECT_EQ(stage.scheduler().RunningCount(), 0u);
}

TEST_F(Routines, RoutineThatStopsItsOwnerRunsToItsNextWaitThenEnds) {
    auto r = [](Probe& p, std::vector<int64_t>& f) -> Routine {
        // Called from inside the running body, which goes on to note 1 and is not resumed after
        // its wait.
        p.StopAllRoutines();
        f.push_back(1);
        co_await NextFrame();
        f.push_back(2);
    };
    probe->StartRoutine(r(*probe, frames));
    stage.Step(0.1);
    EXPECT_EQ(frames, (std::vector<int64_t>{1}));
}

TEST_F(Routines, EndWithDeactivationAndDestruction) {
    probe->StartRoutine(Steps(frames, stage.clock(), 0, 100));
    owner->SetActive(false);
    // Activating again does not revive what deactivation ended.
    owner->SetActive(true);
    stage.Step(0.1);
    EXPECT_EQ(frames.size(), 1u) << "deactivating the object ends its routines";

    probe->StartRoutine(Steps(frames, stage.clock(), 0, 100));
    stage.Destroy(owner);
    stage.Step(0.1);
    // One entry from before, one from the new start, one from the frame of Destroy.
    EXPECT_EQ(frames.size(), 3u) << "runs once more in the frame of Destroy, then ends";
    EXPECT_EQ(stage.scheduler().RunningCount(), 0u);
}

TEST_F(Routines, SwitchingTheComponentOffDoesNotEndThem) {
    probe->StartRoutine(Steps(frames, stage.clock(), 0, 3));
    probe->enabled = false;
    stage.Step(0.1);
    // The start plus three resumes, all within six frames.
    EXPECT_EQ(frames.size(), 4u);
}

TEST_F(Routines, CannotStartOnAnInactiveObject) {
    LogCapture log;
    owner->SetActive(false);
    EXPECT_FALSE(probe->StartRoutine(Steps(frames, stage.clock(), 0, 1)));
    // Empty means that not even the stretch before the first wait ran.
    EXPECT_TRUE(frames.empty());
    EXPECT_EQ(log.Count(LogLevel::warning), 1u);
}

TEST_F(Routines, MissingReferenceEndsTheRoutineAndIsLoggedWithItsObject) {
    LogCapture log;
    auto r = [](Ref<GameObject> dead, std::vector<int64_t>& f) -> Routine {
        co_await NextFrame();
        f.push_back(1);
        // The dead reference ends the body here, so 2 is not noted.
        dead->name = "x";
        f.push_back(2);
    };
    GameObject* gone = stage.CreateObject("gone");
    Ref<GameObject> ref(gone);
    stage.DestroyImmediate(gone);
    probe->StartRoutine(r(ref, frames));
    stage.Step(0.1);
    EXPECT_EQ(frames, (std::vector<int64_t>{1}));
    ASSERT_EQ(log.Count(LogLevel::error), 1u);
    // The log names the object that runs the routine, not the destroyed one.
    EXPECT_EQ(log.entries()[0].contextName, "owner");
    EXPECT_EQ(stage.scheduler().RunningCount(), 0u);
}

TEST_F(Routines, FrameTimeIsOneSixtieth) {
    // Waiting routines are the common case; 10 s of frames must land on frame 600 exactly.
    probe->StartRoutine(Steps(frames, stage.clock(), 10, 1));
    // Rounding that left the clock just short of 10 s at frame 600 would lose the second entry.
    stage.Step(10.0);
    EXPECT_EQ(frames, (std::vector<int64_t>{0, 600}));
}

}  // namespace
}  // namespace ts::test
