// Code listeners of a hook: added and removed one by one, also while the hook fires.
#include <gtest/gtest.h>

#include <string>

#include "reflect/Hook.h"

namespace ts {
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

}  // namespace
}  // namespace ts
