/*
 * Runs tweens and sequences frame by frame and checks values, finishing frames and callbacks.
 * Tweens made through `Tween` are advanced by the stage's `Tweener` as frames run, and the
 * callbacks built by `Note` write entries such as "move@15" to a journal, so one comparison covers
 * which callbacks ran, when and in what order. At 60 frames per second, 0.25 s is 15 frames and
 * 0.5 s is 30. Handles stay usable after their tween has ended, which the later tests rely on.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/Stage.h"
#include "runtime/Log.h"
#include "tween/Tween.h"
#include "tween/Tweener.h"

namespace ts {
namespace {

constexpr float kFrame = float(Stage::kFixedStep);

void ExpectNear(Vector3 a, Vector3 b) {
    EXPECT_NEAR(a.x, b.x, 1e-4f);
    EXPECT_NEAR(a.y, b.y, 1e-4f);
    EXPECT_NEAR(a.z, b.z, 1e-4f);
}

class Tweens : public ::testing::Test {
protected:
    void SetUp() override {
        stage.Play();
        obj = stage.CreateObject("obj");
    }
    Transform& t() { return obj->transform(); }
    // Frames run so far: callbacks note the frame they ran on.
    std::function<void()> Note(std::string what) {
        // The frame number is read when the callback runs, not when it is made. The callback keeps
        // a pointer to the fixture, so it must not outlive the test.
        return [this, what] { journal.push_back(what + "@" + std::to_string(stage.clock().frameCount())); };
    }
    void Frames(int n) {
        // One `RunFrame` call is one frame, so n is an exact count and the tests can stop just
        // before or on a finishing frame.
        for (int i = 0; i < n; ++i) stage.RunFrame(Stage::kFixedStep);
    }
    Stage stage;
    GameObject* obj = nullptr;
    std::vector<std::string> journal;
};

TEST(Ease, ValuesAtPoints) {
    struct Case {
        Ease ease;
        float at, expected;
    };
    // The in-out curve joins two halves: at 0.25 it gives 2 * 0.25² = 0.125, and at 0.75 it gives
    // 1 - 2 * 0.25² = 0.875. Ease-out at 0.25 is 1 - 0.75² = 0.4375.
    const Case cases[] = {
        {Ease::linear, 0.25f, 0.25f},     {Ease::linear, 0.5f, 0.5f},      {Ease::inQuad, 0.5f, 0.25f},
        {Ease::inQuad, 0.75f, 0.5625f},   {Ease::outQuad, 0.25f, 0.4375f}, {Ease::outQuad, 0.5f, 0.75f},
        {Ease::inOutQuad, 0.25f, 0.125f}, {Ease::inOutQuad, 0.5f, 0.5f},   {Ease::inOutQuad, 0.75f, 0.875f},
    };
    for (const Case& c : cases) EXPECT_FLOAT_EQ(Evaluate(c.ease, c.at), c.expected) << int(c.ease) << " at " << c.at;
    for (Ease e : {Ease::linear, Ease::inQuad, Ease::outQuad, Ease::inOutQuad}) {
        // The ends are compared exactly, since a finished tween has to land on its target without
        // a rounding remainder.
        EXPECT_EQ(Evaluate(e, 0), 0.f);
        EXPECT_EQ(Evaluate(e, 1), 1.f);
        EXPECT_EQ(Evaluate(e, 2), 1.f) << "clamped";
        EXPECT_EQ(Evaluate(e, -1), 0.f) << "clamped";
    }
}

TEST_F(Tweens, MoveLocalMoveAndScaleEaseOutToTheirTargetAndCallBackOnce) {
    // Pairs each factory with the getter for the value it drives, so that one loop can test all
    // three. The getters capture nothing and therefore convert to plain function pointers.
    struct Case {
        const char* name;
        TransformTween (*make)(Transform&, Vector3, float);
        Vector3 (*read)(const Transform&);
    };
    const Case cases[] = {
        {"Move", Tween::Move, [](const Transform& x) { return x.position(); }},
        {"LocalMove", Tween::LocalMove, [](const Transform& x) { return x.localPosition(); }},
        {"Scale", Tween::Scale, [](const Transform& x) { return x.localScale(); }},
    };
    Transform& parent = stage.CreateObject("parent")->transform();
    // A moved and scaled parent keeps world and local values apart: local (1, 1, 0) is (12, 2, 0)
    // in the world. Mixing up Move and LocalMove would fail.
    parent.setPosition({10, 0, 0});
    parent.setLocalScale({2, 2, 2});
    t().SetParent(&parent);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The same object serves all the cases, so each one starts from a reset transform.
        t().setLocalPosition({1, 1, 0});
        t().setLocalScale({1, 1, 1});
        const Vector3 from = c.read(t()), to{4, -2, 1};
        int calls = 0;
        c.make(t(), to, 0.5f).OnComplete([&] { ++calls; });
        Frames(15);  // half way: quadratic ease-out has covered 3/4
        ExpectNear(c.read(t()), Vector3::Lerp(from, to, 0.75f));
        // Frame 29 of 30: the callback must not have come yet. The next frame finishes the tween,
        // and the five after it would expose a repeated call.
        Frames(14);
        EXPECT_EQ(calls, 0);
        Frames(1);
        EXPECT_EQ(c.read(t()), to) << "exactly the target at the end";
        Frames(5);
        EXPECT_EQ(calls, 1);
    }
}

TEST_F(Tweens, TheDefaultEaseIsASettingAndATweenCanChooseItsOwn) {
    // Set before the tweens are made. Half way along 8 units, linear stands at 4 and the tween
    // with its own quadratic ease-in at 8 * 0.25 = 2.
    Tweener::Install(stage).defaultEase = Ease::linear;
    Transform& other = stage.CreateObject("other")->transform();
    Tween::LocalMove(t(), {8, 0, 0}, 0.5f);
    Tween::LocalMove(other, {8, 0, 0}, 0.5f).SetEase(Ease::inQuad);
    Frames(15);
    EXPECT_NEAR(t().localPosition().x, 4, 1e-4f);
    EXPECT_NEAR(other.localPosition().x, 2, 1e-4f);
}

TEST_F(Tweens, ADelayedTweenTakesItsStartValueWhenTheDelayIsOver) {
    Tween::LocalMove(t(), {-1.12f, 6.6f, 0}, 0.25f).SetDelay(0.5f).OnComplete(Note("done"));
    Frames(20);
    EXPECT_EQ(t().localPosition(), Vector3{}) << "nothing moves during the delay";
    t().setLocalPosition({1, 0, 0});  // moved by someone else while it waits
    // Frame 38: the delay ended after 30 frames, and 8 of the 15 moving frames have run. Seven
    // more reach frame 45.
    Frames(10 + 8);
    EXPECT_GT(t().localPosition().x, -1.12f);
    EXPECT_LT(t().localPosition().x, 1.f) << "goes from where the object is when it starts";
    Frames(7);
    ExpectNear(t().localPosition(), {-1.12f, 6.6f, 0});
    EXPECT_EQ(journal, std::vector<std::string>{"done@45"}) << "0.5 s + 0.25 s after it was made";
}

TEST_F(Tweens, SeveralTweensOnOneTransformRunSideBySideAndCallBackInOrder) {
    // Tweens of different properties on one transform do not replace each other. The two that end
    // on frame 30 call back in the order they were made.
    Tween::Scale(t(), {0.85f, 0.85f, 0.85f}, 0.5f).OnComplete(Note("scale"));
    Tween::LocalMove(t(), {0, 6, 0}, 0.25f).OnComplete(Note("move"));
    Tween::LocalMove(stage.CreateObject("b")->transform(), {0, 1, 0}, 0.5f).OnComplete(Note("other"));
    Frames(8);
    EXPECT_GT(t().localPosition().y, 0);
    EXPECT_LT(t().localScale().x, 1);
    Frames(30);
    EXPECT_EQ(journal, (std::vector<std::string>{"move@15", "scale@30", "other@30"}));
    // Finished tweens no longer count as running.
    EXPECT_EQ(Tweener::Install(stage).RunningCount(), 0u);
}

TEST_F(Tweens, ATweenWhoseTargetIsDestroyedEndsWithoutCallingBack) {
    GameObject* card = stage.CreateObject("card");
    TransformTween running = Tween::LocalMove(card->transform(), {0, 12, 0}, 0.25f).OnComplete(Note("running"));
    // Still inside its 60-frame delay when the card is destroyed, so both a moving and a waiting
    // tween have to notice the loss.
    TransformTween waiting = Tween::Scale(card->transform(), {2, 2, 2}, 0.25f).SetDelay(1).OnComplete(Note("waiting"));
    Frames(5);
    stage.Destroy(card);
    Frames(60);
    EXPECT_TRUE(journal.empty());
    EXPECT_FALSE(running.IsActive());
    EXPECT_FALSE(waiting.IsActive());
    EXPECT_EQ(Tweener::Install(stage).RunningCount(), 0u);
}

TEST_F(Tweens, ADurationOfZeroOrLessEndsAtTheTargetOnTheNextTickAndCallsBack) {
    // Neither value may divide by zero or run backwards: the tween jumps to its target on the
    // first tick. It does not do so inside the call that makes it, which leaves time to attach the
    // callback.
    for (float duration : {0.f, -1.f}) {
        SCOPED_TRACE(duration);
        journal.clear();
        t().setLocalPosition({});
        Tween::LocalMove(t(), {3, 0, 0}, duration).OnComplete(Note("done"));
        EXPECT_EQ(t().localPosition().x, 0) << "not inside the call";
        Frames(1);
        EXPECT_EQ(t().localPosition().x, 3);
        ASSERT_EQ(journal.size(), 1u);
    }
}

TEST_F(Tweens, ASequenceRunsItsPartsOneAfterAnotherAndJoinedPartsTogether) {
    Transform& other = stage.CreateObject("other")->transform();
    // In frames: the move takes 0 to 15 and the joined scale 0 to 30, the interval lasts to 60,
    // the callback fires there, and the last part waits until 75 and moves until 90. The
    // sequence's own callback comes after that of its last part.
    Tween::Sequence()
        .Append(Tween::Move(t(), {1, 0, 0}, 0.25f).OnComplete(Note("move")))
        .Join(Tween::Scale(other, {2, 2, 2}, 0.5f).OnComplete(Note("scale")))
        .AppendInterval(0.5f)
        .AppendCallback(Note("callback"))
        .Append(Tween::LocalMove(t(), {0, 2, 0}, 0.25f).SetDelay(0.25f).OnComplete(Note("back")))
        .OnComplete(Note("sequence"));
    Frames(16);
    EXPECT_EQ(t().position(), (Vector3{1, 0, 0}));
    EXPECT_LT(other.localScale().x, 2) << "the joined scale is still running";
    Frames(80);
    // move and scale start together; the pause follows the longer; the last part waits its delay.
    EXPECT_EQ(journal, (std::vector<std::string>{"move@15", "scale@30", "callback@60", "back@90", "sequence@90"}));
    EXPECT_EQ(t().localPosition(), (Vector3{0, 2, 0}));
}

TEST_F(Tweens, ASequenceEndsWithoutCallingBackOnceATransformItTweensIsGone) {
    GameObject* doomed = stage.CreateObject("doomed");
    Tween::Sequence()
        .Append(Tween::LocalMove(t(), {1, 0, 0}, 0.25f).OnComplete(Note("first")))
        .AppendCallback(Note("between"))
        .Append(Tween::LocalMove(doomed->transform(), {1, 0, 0}, 0.25f).OnComplete(Note("second")))
        .AppendCallback(Note("after"))
        .OnComplete(Note("sequence"));
    Frames(20);
    // Frame 20: the first part and its callback are done, and the doomed object's tween is 5
    // frames in. What has already been reported stands, but neither the later callback nor the
    // sequence's own one follows.
    stage.Destroy(doomed);
    Frames(30);
    EXPECT_EQ(journal, (std::vector<std::string>{"first@15", "between@15"}));
    EXPECT_EQ(Tweener::Install(stage).RunningCount(), 0u);
}

TEST_F(Tweens, KillingATargetsTweensStopsThemAndTheSequencesHoldingThemSilently) {
    Transform& other = stage.CreateObject("other")->transform();
    Tween::LocalMove(t(), {5, 0, 0}, 0.5f).OnComplete(Note("move"));
    Tween::Scale(t(), {3, 3, 3}, 0.5f).SetDelay(1).OnComplete(Note("scale"));
    // The interval ends after 6 frames, so by frame 10 the sequence is already moving the target.
    Tween::Sequence().AppendInterval(0.1f).Append(Tween::LocalMove(t(), {0, 5, 0}, 1)).OnComplete(Note("sequence"));
    Tween::LocalMove(other, {5, 0, 0}, 0.5f).OnComplete(Note("other"));
    Frames(10);
    Vector3 where = t().localPosition();
    // The count takes in the running move, the scale still waiting for its delay, and one for the
    // sequence.
    EXPECT_EQ(Tween::Kill(t()), 3);
    // Long enough for each of the killed ones to have finished, the slowest at frame 90. The
    // position must stay where the kill left it, without a jump to a target.
    Frames(120);
    EXPECT_EQ(t().localPosition(), where);
    EXPECT_EQ(t().localScale(), Vector3::one());
    EXPECT_EQ(journal, std::vector<std::string>{"other@30"});
}

TEST_F(Tweens, CallbacksMayMakeAndKillTweensAndAStaleHandleTouchesNothing) {
    TransformTween first = Tween::LocalMove(t(), {1, 0, 0}, 0.25f), killed;
    // Captures by reference, which works because `first` and `killed` live until the end of the
    // test.
    first.OnComplete([&] {
        Note("first")();
        Tween::LocalMove(t(), {2, 0, 0}, 0.25f).OnComplete(Note("chained"));
        // A duration of 0 would finish on the next tick, so killing it at once shows that a tween
        // can be stopped before it has had any effect.
        killed = Tween::LocalMove(t(), {9, 9, 9}, 0).OnComplete(Note("killed"));
        killed.Kill();
    });
    Frames(15);
    EXPECT_EQ(t().localPosition().x, 1) << "a tween made by a callback starts on the next tick";
    // Both ended tweens have given their places back: the next tween takes one of them.
    TransformTween later = Tween::Scale(t(), {2, 2, 2}, 0.25f).OnComplete(Note("later"));
    // The old handles must not reach `later`, even if it occupies a place they once referred to:
    // it stays active, and "stale" does not appear in the journal.
    for (TransformTween* stale : {&first, &killed}) {
        stale->Kill();
        stale->OnComplete(Note("stale"));
        EXPECT_FALSE(stale->IsActive());
    }
    EXPECT_TRUE(later.IsActive());
    Frames(15);
    EXPECT_EQ(journal, (std::vector<std::string>{"first@15", "chained@30", "later@30"}));
    EXPECT_EQ(t().localPosition().x, 2);
}

TEST_F(Tweens, TweensRunOnScaledGameTime) {
    Tween::LocalMove(t(), {1, 0, 0}, 0.25f).OnComplete(Note("done"));
    stage.clock().setTimeScale(0);
    // Frames are still counted at time scale 0, but the tween gets no time. At half speed its 15
    // frames of game time take 30, so it ends on frame 60.
    Frames(30);
    EXPECT_EQ(t().localPosition().x, 0);
    stage.clock().setTimeScale(0.5f);
    Frames(30);
    EXPECT_EQ(journal, std::vector<std::string>{"done@60"});
}

TEST_F(Tweens, OnlyAFreshTweenJoinsASequenceAndOnlyOnce) {
    LogCapture log;
    TransformTween started = Tween::LocalMove(t(), {1, 0, 0}, 1);
    Frames(2);
    SequenceTween outer = Tween::Sequence(), inner = Tween::Sequence();
    TransformTween fresh = Tween::Scale(t(), {2, 2, 2}, 0.25f);
    // Each of the three warnings is one refusal: `started` has already run for two frames, `fresh`
    // is offered to a sequence that is itself inside another, and `inner` is added a second time.
    outer.Append(started).Append(inner);
    inner.Append(fresh);  // inner is inside outer now
    outer.Append(inner);
    EXPECT_EQ(log.Count(LogLevel::warning), 3u);
    // Brings the total to frame 60, where the one-second tween ends.
    Frames(58);
    EXPECT_EQ(t().localPosition().x, 1) << "the refused tween runs on its own";
    EXPECT_EQ(t().localScale().x, 2) << "so does the tween the inner sequence refused";
}

}  // namespace
}  // namespace ts
