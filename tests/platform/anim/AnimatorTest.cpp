/*
 * Drives an animator on a headless stage one fixed step at a time and checks what its states,
 * clips and triggers do on exact frames. A test hands a controller written as JSON to the fixture,
 * fires triggers or enters states by name, runs frames, then compares the state, the pose and the
 * list of events heard. Clip events reach a listening component by operation name, and each entry
 * carries the stage's frame number, so order and timing are tested together. A state entered on
 * frame N poses its clip's time 0 on that frame, so time t shows on frame N + 60t.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "anim/Animator.h"
#include "anim/Animators.h"
#include "anim/ControllerFile.h"
#include "anim/TriggerLog.h"
#include "core/Stage.h"
#include "reflect/LoadContext.h"
#include "reflect/TypeBuilder.h"
#include "render/ColorTarget.h"
#include "runtime/Log.h"

namespace ts {
namespace {

// Hears animation events, as "<op>@<frame>", and has a colour to fade.
class Listener : public Component, public ColorTarget {
public:
    const TypeInfo& type() const override { return StaticType(); }
    // Built once, on first use. The names given to Op are the ones a clip event's "op" is matched
    // against, so renaming one means changing the JSON below too.
    static const TypeInfo& StaticType() {
        static const TypeInfo t = TypeBuilder<Listener>("AnimTestListener")
                                      .Op("Mark", &Listener::Mark)
                                      .Op("Hide", &Listener::Hide)
                                      .Op("Fire", &Listener::Fire)
                                      .Op("Look", &Listener::Look)
                                      .Build();
        return t;
    }
    // The frame is read when the event arrives, so an event at 0.5 s of a clip entered on frame 3
    // is heard as "mid@33".
    void Mark(const std::string& what) { heard.push_back(what + "@" + std::to_string(stage().clock().frameCount())); }
    void Hide() {
        // Marked before the object goes inactive, so the entry shows that the event arrived.
        Mark("hide");
        gameObject().SetActive(false);
    }
    // What the event sees of its object's pose.
    void Look() {
        char pose[32];
        // %g drops trailing zeros, so a scale of 1 or 0 gives "on 1" or "off 0", the form the
        // expected lists use.
        std::snprintf(pose, sizeof pose, "%s %g", gameObject().activeSelf() ? "on" : "off",
                      double(transform().localScale().x));
        Mark(pose);
    }
    // Needs an Animator on the same object. The trigger is set from inside that animator's own
    // event, so the tests can see on which frame it is then taken.
    void Fire(const std::string& trigger) {
        Mark("fire");
        GetComponent<Animator>()->SetTrigger(trigger);
    }
    Color GetColor() const override { return color; }
    void SetColor(Color c) override { color = c; }

    // In order of arrival and never cleared: a test that checks it twice expects the earlier
    // entries again.
    std::vector<std::string> heard;
    Color color = Color::white();
    std::string fireOnCreate;  // as a card does when it is cloned

protected:
    void OnCreate() override {
        // The Animator is looked up only when there is a trigger to fire, so a Listener on an
        // object without one, such as Glow below, comes up without harm.
        if (!fireOnCreate.empty()) GetComponent<Animator>()->SetTrigger(fireOnCreate);
    }
};
TS_REGISTER_TYPE(Listener)

using Strings = std::vector<std::string>;

class Animations : public ::testing::Test {
protected:
    void SetUp() override {
        // Installed before the stage plays and before any Animator is added; the tests that make
        // their own stage keep this order.
        Animators::Install(stage);
        stage.Play();
        obj = stage.CreateObject("dev");
        listener = obj->AddComponent<Listener>();
        animator = obj->AddComponent<Animator>();
    }
    // Swaps the controller of the fixture's animator, which is already on an active object of a
    // playing stage. Call it before running frames, since a clip's time counts from the frame that
    // enters its state.
    void Use(std::string_view json) {
        LoadContext ctx(stage, "test.controller.json", ".");
        animator->controller = ReadAnimatorController(json, ctx);
        ASSERT_TRUE(animator->controller);
        // The streamed message is evaluated only when the check fails, so front() is not called on
        // an empty list.
        ASSERT_TRUE(ctx.errors().empty()) << ctx.errors().front();
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) stage.RunFrame(Stage::kFixedStep);
    }
    float Y() const { return obj->transform().localPosition().y; }

    Stage stage;
    // Set by SetUp on objects made through the stage; the fixture never deletes them.
    GameObject* obj = nullptr;
    Listener* listener = nullptr;
    Animator* animator = nullptr;
};

// Closed --open--> Opening (1 s, events at 0, 0.5 and 1) --end--> Open --close--> Closed.
constexpr const char* kDevice = R"({
  "triggers": ["open", "close", "hit"],
  "defaultState": "Closed",
  "states": [
    {"name": "Closed"},
    {"name": "Opening", "clip": "open", "next": "Open"},
    {"name": "Open"},
    {"name": "Hit", "clip": "hit"}
  ],
  "transitions": [
    {"from": "Closed", "trigger": "open", "to": "Opening"},
    {"from": "Open", "trigger": "close", "to": "Closed"},
    {"from": "*", "trigger": "hit", "to": "Hit"}
  ],
  "clips": {
    "open": {
      "curves": [{"property": "position.y", "keys": [[0, 0], [1, 2]]}],
      "events": [{"time": 1, "op": "Mark", "arg": "end"}, {"time": 0, "op": "Mark", "arg": "start"},
                 {"time": 0.5, "op": "Mark", "arg": "mid"}]
    },
    "hit": {"events": [{"time": 0, "op": "Mark", "arg": "hit"}]}
  }
})";

TEST_F(Animations, ATriggerEntersItsStateThenTheClipPlaysItsPoseAndEventsInOrder) {
    Use(kDevice);
    Frames(2);
    EXPECT_EQ(animator->currentState(), "Closed");
    animator->SetTrigger("open");
    // The trigger was set between frames 2 and 3 and is taken on frame 3, which poses time 0, so Y
    // is still 0.
    Frames(1);  // frame 3
    EXPECT_EQ(animator->currentState(), "Opening");
    EXPECT_EQ(Y(), 0);
    Frames(30);
    EXPECT_NEAR(Y(), 1, 1e-4f);
    // Frame 62, one short of the clip's end at 3 + 60 = 63, so "end" must not be heard yet.
    Frames(29);
    EXPECT_EQ(listener->heard, (Strings{"start@3", "mid@33"}));
    Frames(1);
    EXPECT_EQ(Y(), 2);
    EXPECT_EQ(animator->currentState(), "Open") << "the clip's end enters the next state";
    Frames(60);
    EXPECT_EQ(listener->heard, (Strings{"start@3", "mid@33", "end@63"})) << "each event exactly once";

    const auto& records = TriggerLog::Of(stage).records();
    ASSERT_EQ(records.size(), 1u);
    // The log stamps the moment SetTrigger was called, frame 2, not frame 3 where the transition
    // was taken.
    EXPECT_EQ(records[0].frame, 2);
    EXPECT_NEAR(records[0].time, 2 * Stage::kFixedStep, 1e-9);
    EXPECT_EQ(records[0].object, "dev");
    EXPECT_EQ(records[0].trigger, "open");
}

TEST_F(Animations, ATriggerNoTransitionTakesStaysPendingUntilOneCan) {
    Use(kDevice);
    animator->SetTrigger("close");  // Closed has no way out on "close"
    Frames(5);
    EXPECT_TRUE(animator->IsPending("close"));
    animator->SetTrigger("open");
    // Opening is entered on frame 6 and ends 60 frames later, on 66. The waiting "close" is not
    // taken on the frame that enters Open but on the next one, 67.
    Frames(61);
    EXPECT_EQ(animator->currentState(), "Open");
    Frames(1);
    EXPECT_EQ(animator->currentState(), "Closed") << "taken as soon as the state can take it";
    EXPECT_FALSE(animator->IsPending("close"));

    animator->SetTrigger("close");
    animator->ResetTrigger("close");
    EXPECT_FALSE(animator->IsPending("close"));
    // Resetting a trigger clears its pending state but not its record, so the second "close" is
    // still listed.
    EXPECT_EQ(TriggerLog::Of(stage).Fired("dev"), (Strings{"close", "open", "close"}));
}

TEST_F(Animations, ATransitionFromAnyStateIsTakenEverywhereEvenIntoItself) {
    Use(kDevice);
    animator->SetTrigger("open");
    Frames(10);
    animator->SetTrigger("hit");
    Frames(1);
    EXPECT_EQ(animator->currentState(), "Hit");
    animator->SetTrigger("hit");
    Frames(1);
    // "hit" is taken from Opening on frame 11, before "mid" was due on 31, and again from Hit
    // itself on 12, which restarts the clip and fires its event at 0 anew.
    EXPECT_EQ(listener->heard, (Strings{"start@1", "hit@11", "hit@12"}));
}

TEST_F(Animations, AReactivatedObjectRestartsItsControllerInTheDefaultState) {
    Use(kDevice);
    animator->SetTrigger("open");
    Frames(10);
    // Opening has no way out on "close", so it is pending when the object goes inactive.
    animator->SetTrigger("close");
    obj->SetActive(false);
    animator->SetTrigger("open");  // recorded, but an inactive animator does nothing with it
    obj->SetActive(true);
    EXPECT_EQ(animator->currentState(), "Closed");
    EXPECT_FALSE(animator->IsPending("close")) << "a restart forgets pending triggers";
    // Long enough for a leftover "open" to play through to Open, were it still held. It also
    // brings the count to frame 110, hence the 111 below.
    Frames(100);
    EXPECT_EQ(animator->currentState(), "Closed");
    EXPECT_EQ(listener->heard, Strings{"start@1"});
    EXPECT_EQ(TriggerLog::Of(stage).Fired(), (Strings{"open", "close", "open"}));

    // As when a template is cloned and fired at at once: taken before the default state shows.
    obj->SetActive(false);
    obj->SetActive(true);
    animator->SetTrigger("open");
    Frames(1);
    EXPECT_EQ(animator->currentState(), "Opening");
    EXPECT_EQ(listener->heard, (Strings{"start@1", "start@111"}));
}

TEST_F(Animations, ATriggerFiredByASiblingAsTheObjectComesUpIsKept) {
    GameObject* holder = stage.CreateObject("holder");
    // An inactive parent holds the card back until its components and controller are in place;
    // activating the holder then brings them all up together.
    holder->SetActive(false);
    GameObject* card = stage.CreateObject("card", &holder->transform());
    card->AddComponent<Listener>()->fireOnCreate = "open";  // its hooks run before the animator's
    Animator* cardAnimator = card->AddComponent<Animator>();
    Use(kDevice);
    cardAnimator->controller = animator->controller;
    holder->SetActive(true);
    Frames(1);
    EXPECT_EQ(cardAnimator->currentState(), "Opening");
    // Objects are logged by their path from the root, so a child is asked for with its parent's
    // name.
    EXPECT_EQ(TriggerLog::Of(stage).Fired("holder/card"), Strings{"open"});
}

TEST_F(Animations, ALoopingClipFiresItsEventsOncePerPass) {
    Use(R"({
      "states": [{"name": "Spin", "clip": "spin"}],
      "clips": {"spin": {"loop": true, "length": 0.5,
        "curves": [{"property": "rotation", "keys": [[0, 0], [0.5, 180]]}],
        "events": [{"time": 0, "op": "Mark", "arg": "0"}, {"time": 0.5, "op": "Mark", "arg": "end"}]}}
    })");
    Frames(16);  // 15 frames into the first pass
    EXPECT_NEAR(obj->transform().localEulerAngles().z, 90, 1e-2f);
    Frames(45);
    // A pass lasts 30 frames. On frame 31 the first pass ends and the second begins, so both
    // events fire there, the old pass's end before the new pass's start.
    EXPECT_EQ(listener->heard, (Strings{"0@1", "end@31", "0@31", "end@61", "0@61"}));
}

// An event at a clip's very end fires once per pass, after the pose of its time, even when that
// pose switches the animator's own object off: its components would never hear it otherwise.
TEST_F(Animations, AnEventAtTheEndFiresOncePerPassAfterTheKeysOfItsTimeEvenWhenTheyHideTheObject) {
    // Fragments for the clip's "curves" array: none, hidden at the end, shrunk to nothing at the
    // end, and hidden from the first pose.
    const char* kHides[] = {
        "",
        R"({"property": "active", "keys": [[0, true], [1, false]]})",
        R"({"property": "scale", "keys": [[0, 1], [1, 0]]})",
        R"({"property": "active", "keys": [[0, false]]})",
    };
    struct Case {
        bool loop;
        int hide;     // into kHides
        double step;  // seconds a frame
        int frames;
        Strings heard;
    };
    // Steps of 0.7 s put frames 1 to 4 at 0, 0.7, 1.4 and 2.1 s, so the end at 1 s is first passed
    // on frame 3. In the looping rows that frame already poses 0.4 s into the next pass, where the
    // object is active, so both events see "on 1".
    const Case cases[] = {
        {false, 0, Stage::kFixedStep, 130, {"on 1@1", "on 1@61"}},
        {false, 1, Stage::kFixedStep, 130, {"on 1@1", "off 1@61"}},
        {false, 2, Stage::kFixedStep, 130, {"on 1@1", "on 0@61"}},
        {false, 3, Stage::kFixedStep, 130, {"off 1@1"}},  // the first pose hides it: nothing plays on
        {false, 1, 0.7, 4, {"on 1@1", "off 1@3"}},        // 0.7 then 1.4 s: past the end
        {false, 2, 0.7, 4, {"on 1@1", "on 0@3"}},
        {true, 0, Stage::kFixedStep, 121, {"on 1@1", "on 1@61", "on 1@61", "on 1@121", "on 1@121"}},
        {true, 1, Stage::kFixedStep, 121, {"on 1@1", "on 1@61", "on 1@61", "on 1@121", "on 1@121"}},
        {true, 1, 0.7, 4, {"on 1@1", "on 1@3", "on 1@3", "on 1@4", "on 1@4"}},  // passes end at 1.4, 2.1 s
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.loop ? "looping" : "once") + ", curves [" + kHides[c.hide] + "], step " +
                     std::to_string(c.step));
        // A new stage for each case starts the frame count over, so the expected frames do not
        // depend on the rows before.
        Stage own;
        Animators::Install(own);
        own.Play();
        GameObject* card = own.CreateObject("card");
        Listener* heard = card->AddComponent<Listener>();
        LoadContext ctx(own, "test.controller.json", ".");
        const std::string clip = std::string(R"({"length": 1, "loop": )") + (c.loop ? "true" : "false") +
                                 R"(, "curves": [)" + kHides[c.hide] +
                                 R"(], "events": [{"time": 1, "op": "Look"}, {"time": 0, "op": "Look"}]})";
        // The event at 1 s is written before the one at 0, so the lists also show that events fire
        // by time and not by their order in the file.
        card->AddComponent<Animator>()->controller =
            ReadAnimatorController(R"({"states": [{"name": "S", "clip": "s"}], "clips": {"s": )" + clip + "}}", ctx);
        ASSERT_TRUE(ctx.errors().empty()) << ctx.errors().front();
        for (int i = 0; i < c.frames; ++i) own.RunFrame(c.step);
        EXPECT_EQ(heard->heard, c.heard);
    }
}

TEST_F(Animations, CurvesAnimateChildrenByPathAlphaThroughColourTargetsAndActivityInSteps) {
    Transform& body = stage.CreateObject("Body", &obj->transform())->transform();
    GameObject* glow = stage.CreateObject("Glow", &body);
    Listener* tint = glow->AddComponent<Listener>();
    Use(R"({
      "states": [{"name": "Show", "clip": "show"}],
      "clips": {"show": {"curves": [
        {"path": "Body/Glow", "property": "alpha", "keys": [[0, 0], [1, 1]]},
        {"path": "Body/Glow", "property": "active", "keys": [[0, false], [0.5, true]]},
        {"path": "Body", "property": "scale", "keys": [[0, 1], [1, 3]]},
        {"property": "position", "keys": [[0, [0, 0]], [1, [4, 2]]], "step": true}
      ]}}
    })");
    Frames(1);
    EXPECT_FALSE(glow->activeSelf());
    EXPECT_EQ(tint->color.a, 0);
    // Clip time 0.5 exactly: "active" has already switched at its key there, while alpha and scale
    // are midway between theirs.
    Frames(30);  // half way
    EXPECT_TRUE(glow->activeSelf());
    EXPECT_NEAR(tint->color.a, 0.5f, 1e-4f);
    EXPECT_EQ(tint->color.r, 1) << "only alpha changes";
    EXPECT_NEAR(body.localScale().z, 2, 1e-4f);
    EXPECT_EQ(obj->transform().localPosition(), Vector3{}) << "a step curve holds its first key";
    // Clip time 1, the last key, where the step curve jumps from its first value to {4, 2}.
    Frames(30);
    EXPECT_EQ(obj->transform().localPosition(), (Vector3{4, 2, 0}));
}

TEST_F(Animations, AFinishedClipStopsWritingSoCodeMayMoveTheObject) {
    Use(kDevice);
    animator->SetTrigger("open");
    // The clip ends on frame 61 and Open, which has no clip, is entered, so one more frame has
    // passed before the object is moved by hand.
    Frames(62);
    obj->transform().setLocalPosition({0, -5, 0});
    Frames(5);
    EXPECT_EQ(Y(), -5);
}

TEST_F(Animations, EventsMayStopTheAnimatorOrFireTriggersAndMissingNamesWarnOnce) {
    LogCapture log;
    Use(R"({
      "triggers": ["again"],
      "states": [{"name": "A", "clip": "a"}, {"name": "B", "clip": "b"}],
      "transitions": [{"from": "A", "trigger": "again", "to": "B"}],
      "clips": {
        "a": {"loop": true, "length": 0.25, "curves": [{"path": "Nowhere", "property": "alpha", "keys": [[0, 1]]}],
              "events": [{"time": 0.1, "op": "Vanish"}, {"time": 0.2, "op": "Fire", "arg": "again"}]},
        "b": {"events": [{"time": 0, "op": "Hide"}, {"time": 0, "op": "Mark", "arg": "after hide"}]}
      }
    })");
    Frames(30);
    // "Fire" at 0.2 s is 12 frames after frame 1, so it is heard on 13 and its trigger enters B on
    // 14. Both of B's events are due then, but the first hides the object and "after hide" is
    // dropped.
    EXPECT_EQ(listener->heard, (Strings{"fire@13", "hide@14"})) << "nothing of the step runs after the object goes";
    EXPECT_FALSE(obj->activeSelf());
    obj->SetActive(true);
    // Reactivated, it starts again in A and meets the same missing operation and child, yet the
    // count stays at one warning for each.
    Frames(30);
    EXPECT_EQ(log.Count(LogLevel::warning), 2u);
    EXPECT_TRUE(log.Contains(LogLevel::warning, "no component of 'dev' has an operation named 'Vanish'"));
    EXPECT_TRUE(log.Contains(LogLevel::warning, "'dev' has no child 'Nowhere' to animate"));
}

TEST_F(Animations, PlayEntersAStateAndUnknownNamesWarnOnceButAreStillRecorded) {
    LogCapture log;
    Use(kDevice);
    // No trigger is fired, so Opening is entered without a transition and nothing goes into the
    // trigger log.
    animator->Play("Opening");
    Frames(1);
    EXPECT_EQ(animator->currentState(), "Opening");
    for (int i = 0; i < 3; ++i) {
        animator->SetTrigger("nope");
        animator->Play("Nowhere");
    }
    EXPECT_EQ(log.Count(LogLevel::warning), 2u);
    EXPECT_TRUE(log.Contains(LogLevel::warning, "has no trigger named 'nope'"));
    EXPECT_TRUE(log.Contains(LogLevel::warning, "has no state named 'Nowhere'"));
    // The three "nope" triggers alone: each is recorded though only the first warned, and Play
    // adds no record.
    EXPECT_EQ(TriggerLog::Of(stage).Fired().size(), 3u);
}

}  // namespace
}  // namespace ts
