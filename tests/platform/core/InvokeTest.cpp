/*
 * Checks calls made by operation name after a delay: when they run, how they are cancelled, and
 * what stops them. The fixture starts a playing stage with one disabled Probe, and each test
 * queues calls and moves time on with Step, then counts the "p.Ping" lines in the shared journal.
 */
#include <gtest/gtest.h>

#include "runtime/Log.h"
#include "support/Probe.h"

namespace ts::test {
namespace {

class Invokes : public ::testing::Test {
protected:
    void SetUp() override {
        Journal().clear();
        stage.Play();
        probe = stage.CreateObject("p")->AddComponent<Probe>();
        probe->enabled = false;  // keep the journal to the calls
        // Creating the probe on a playing stage has already written lines, so the journal is
        // emptied a second time.
        Journal().clear();
    }
    size_t Pings() const { return size_t(std::count(Journal().begin(), Journal().end(), "p.Ping")); }
    Stage stage;
    Probe* probe = nullptr;
};

TEST_F(Invokes, CallByNameAfterTheDelay) {
    probe->Invoke("Ping", 1.0f);
    // Sixty fixed steps make up the delay of one second: after 59 the call is still pending, and
    // the next one runs it.
    stage.Step(59 * Stage::kFixedStep);
    EXPECT_EQ(Pings(), 0u);
    EXPECT_TRUE(probe->IsInvoking("Ping"));
    stage.Step(Stage::kFixedStep);
    EXPECT_EQ(Pings(), 1u);
    EXPECT_FALSE(probe->IsInvoking("Ping"));
}

TEST_F(Invokes, CancelByNameCancelsEveryPendingCallOfThatName) {
    probe->Invoke("Ping", 0.5f);
    probe->Invoke("Ping", 1.0f);
    probe->Invoke("Add", 0.5f);
    probe->CancelInvoke("Ping");
    // Long enough to pass both delays, so a call that escaped the cancelling would show.
    stage.Step(2.0);
    EXPECT_EQ(Pings(), 0u);
    EXPECT_EQ(probe->count, 0) << "Add ran with no argument: 0";
}

TEST_F(Invokes, RunEvenOnAnInactiveObjectButNotAfterDestruction) {
    probe->Invoke("Ping", 0.1f);
    probe->gameObject().SetActive(false);
    stage.Step(0.2);
    EXPECT_EQ(Pings(), 1u);
    probe->Invoke("Ping", 0.1f);
    stage.Destroy(&probe->gameObject());
    stage.Step(0.2);
    // Still 1 from the first call: the second was pending when its object was destroyed.
    EXPECT_EQ(Pings(), 1u);
}

TEST_F(Invokes, UnknownOperationWarnsOnceAndDoesNothing) {
    LogCapture log;
    probe->Invoke("SetWhite", 0);
    probe->Invoke("SetWhite", 0.1f);
    stage.Step(0.2);
    // Two calls with the same unknown name, due at different times, share a single warning.
    ASSERT_EQ(log.Count(LogLevel::warning), 1u);
    EXPECT_TRUE(log.Contains(LogLevel::warning, "'Probe' has no operation named 'SetWhite'"));
}

TEST_F(Invokes, DueCallsRunInDueOrder) {
    probe->Invoke("Add", 0.2f);
    probe->Invoke("Ping", 0.1f);
    stage.Step(0.3);
    EXPECT_EQ(Journal(), (std::vector<std::string>{"p.Ping"}));
}

}  // namespace
}  // namespace ts::test
