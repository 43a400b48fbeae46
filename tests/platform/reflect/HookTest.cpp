// Hooks: code listeners added and removed one by one, also while the hook fires; bindings
// that call back into themselves.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "content/StageLoader.h"
#include "core/Stage.h"
#include "reflect/Hook.h"
#include "runtime/Log.h"
#include "support/Probe.h"
#include "ui/Button.h"

namespace ts::test {
namespace {

TEST(HookListeners, RemovedOneByOneTheOthersStay) {
    Hook h;
    std::string heard;
    ListenerId a = h.AddListener([&](const Value&) { heard += 'a'; });
    ListenerId b = h.AddListener([&](const Value&) { heard += 'b'; });
    h.AddListener([&](const Value&) { heard += 'c'; });
    EXPECT_NE(a, b);
    h.RemoveListener(b);
    h.RemoveListener(b);       // twice: ignored
    h.RemoveListener(a + 99);  // never added: ignored
    h.Fire();
    EXPECT_EQ(heard, "ac");
    h.RemoveListener(a);
    h.Fire();
    EXPECT_EQ(heard, "acc");
}

TEST(HookListeners, RemovalDuringAFiringTakesEffectAtOnce) {
    Hook h;
    std::string heard;
    ListenerId second = 0, self = 0;
    self = h.AddListener([&](const Value&) {
        heard += '1';
        h.RemoveListener(self);    // itself: still safe to finish
        h.RemoveListener(second);  // a later one: not called by this firing
    });
    second = h.AddListener([&](const Value&) { heard += '2'; });
    h.AddListener([&](const Value&) { heard += '3'; });
    h.Fire();
    h.Fire();
    EXPECT_EQ(heard, "133");
    EXPECT_FALSE(h.empty());
}

TEST(HookListeners, ListenForHandsOnlyItsKindOfValueAndOnlyWhileItsOwnerLives) {
    Stage stage;
    GameObject* owner = stage.CreateObject("owner");
    auto* probe = owner->AddComponent<Probe>();
    Hook h;
    ListenFor(h, *probe, &Probe::Add);
    h.Fire(3);
    h.Fire(2.5f);  // a float is not an int
    h.Fire();
    EXPECT_EQ(probe->count, 3);
    stage.DestroyImmediate(owner);
    h.Fire(4);  // nobody left to hand it to
}

// What listeners do to their hook while it fires: one added is heard from the next firing on, a
// firing inside the firing hears them all, and one that ends the hook's owner (at once, as at
// design time) leaves the rest of that firing's calls to run and its later listeners unheard.
TEST(HookListeners, AddedFiredAgainOrTheirOwnerEndedWhileTheHookFires) {
    Stage stage;
    auto* other = stage.CreateObject("Other")->AddComponent<Probe>();
    GameObject* owner = stage.CreateObject("Owner");
    Hook& h = owner->AddComponent<Button>()->onClick;
    std::string heard;
    bool nested = false, end = false;
    h.AddListener([&](const Value&) {
        heard += 'a';
        if (heard.size() == 1) h.AddListener([&](const Value&) { heard += 'n'; });
        if (nested) {
            nested = false;
            h.Fire();
        }
        if (end) stage.DestroyImmediate(owner);
    });
    h.AddListener([&](const Value&) { heard += 'b'; });
    h.Fire();
    EXPECT_EQ(heard, "ab");
    nested = true;
    h.Fire();
    EXPECT_EQ(heard,
              "ab"
              "a"
              "abn"
              "bn");
    h.AddCall(other, "Ping");
    h.AddCall(other, "Ping");
    end = true;
    heard.clear();
    Journal().clear();
    h.Fire();
    EXPECT_EQ(heard, "a");
    EXPECT_EQ(std::count(Journal().begin(), Journal().end(), "Other.Ping"), 2);
}

// Bindings that call back into themselves: each stops a few levels in with one error, instead
// of recursing until the stack runs out.
TEST(Hook, ACycleOfBindingsStopsWithOneError) {
    struct Case {
        const char* name;
        const char* objects;
        long pings;  // A's hook runs 4 levels deep: 1 + 2 + 4 + 8 when it clicks itself twice
    };
    const Case cases[] = {
        {"SelfTwice", R"({"name": "A", "components": [{"type": "Probe"}, {"type": "Button", "onClick": [
             {"target": "A:Probe", "op": "Ping"}, {"target": "A:Button", "op": "Click"},
             {"target": "A:Button", "op": "Click"}]}]})",
         15},
        {"AThroughB", R"({"name": "A", "components": [{"type": "Probe"}, {"type": "Button", "onClick": [
             {"target": "A:Probe", "op": "Ping"}, {"target": "B:Button", "op": "Click"}]}]},
           {"name": "B", "components": [{"type": "Button", "onClick": [{"target": "A:Button", "op": "Click"}]}]})",
         4},
    };
    for (const Case& c : cases) {
        LogCapture log;
        Stage stage;
        ASSERT_TRUE(
            LoadStageText(stage, std::string(R"({"objects": [)") + c.objects + "]}", "stage.json", ".").errors.empty())
            << c.name;
        Journal().clear();
        stage.Find("A")->GetComponent<Button>()->Click();
        EXPECT_EQ(std::count(Journal().begin(), Journal().end(), "A.Ping"), c.pings) << c.name;
        EXPECT_EQ(log.Count(LogLevel::error), 1u) << c.name;
        EXPECT_TRUE(log.Contains(LogLevel::error, "fired inside itself 4 times (a cycle of bindings): it stops here"))
            << c.name;
        // The guard is over with the firing: the next click runs as far again, and reports again.
        stage.Find("A")->GetComponent<Button>()->Click();
        EXPECT_EQ(log.Count(LogLevel::error), 2u) << c.name;
    }
}

}  // namespace
}  // namespace ts::test
