/*
 * Builds a small stage with a knob on a rail, drives it with the null pointer and checks where the
 * knob ends up and which hooks fired in what order. Load makes a fresh stage and adds a listener
 * per hook that appends a word to `events`, so it has to come before the pointer helpers. Press,
 * Move and Release each step one frame, so the knob has already reacted when they return.
 * Positions are in world units, and the default limits show in the cases as -5 and 5.
 */
#include <gtest/gtest.h>

#include <memory>
#include <sstream>

#include "AxisConstrainedDragger.h"
#include "backends/null/NullInput.h"
#include "support/StageFixture.h"

namespace ts::test {
namespace {

// A knob on a rail, seen by a camera 20 units high (54 pixels a unit), pressed and dragged
// through the null pointer as a finger would.
std::string StageWith(const std::string& draggerFields, float railScale, Vector3 knob, float knobTurn) {
    // draggerFields is spliced into the component's JSON as it stands, so it must be complete name
    // and value pairs without a leading comma, which is added here when there are any.
    std::ostringstream s;
    s << R"({"objects": [
      {"name": "Main Camera", "tag": "MainCamera", "position": [0, 0, -10],
       "components": [{"type": "Camera", "orthographicSize": 10}, {"type": "Physics2DRaycaster"}]},
      {"name": "Rail", "scale": [)"
      << railScale << ", " << railScale << R"(, 1], "children": [
        {"name": "Knob", "position": [)"
      << knob.x << ", " << knob.y << R"(, 0], "rotation": [0, 0, )" << knobTurn << R"(],
         "components": [{"type": "BoxCollider2D"}, {"type": "AxisConstrainedDragger")"
      << (draggerFields.empty() ? "" : ", ") << draggerFields << "}]}]}]}";
    return s.str();
}

class Dragging : public ::testing::Test {
protected:
    void Load(const std::string& fields = "", float railScale = 1, Vector3 knobAt = {}, float knobTurn = 0) {
        // The old stage is destroyed before the list is cleared, so a hook that fires during its
        // teardown cannot leave a word in the new test case.
        f.reset();
        events.clear();
        f = std::make_unique<StageFixture>(StageWith(fields, railScale, knobAt, knobTurn));
        d = &f->Get<AxisConstrainedDragger>("Rail/Knob");
        knob = &f->Find("Rail/Knob").transform();
        auto note = [this](Hook& h, const char* what) {
            h.AddListener([this, what](const Value&) { events.push_back(what); });
        };
        note(d->onPressEvent, "press");
        note(d->onMinEvent, "min");
        note(d->onMaxEvent, "max");
        note(d->onReleaseEvent, "release");
        note(d->onResetCompleteEvent, "home");
        Frame();  // the dragger takes the main camera before its first frame
    }
    void Frame(int n = 1) {
        for (int i = 0; i < n; ++i) f->stage.Step(Stage::kFixedStep);
    }
    NullPointer& pointer() { return NullPointer::Of(f->stage); }
    // Each takes effect on the next frame, as pointer input does.
    void Press(Vector3 world) {
        // A failing ASSERT returns from this helper alone; the calling test goes on.
        ASSERT_TRUE(pointer().PressWorld(world));
        Frame();
    }
    void Move(Vector3 world) {
        ASSERT_TRUE(pointer().MoveWorld(world));
        Frame();
    }
    void Release() {
        pointer().Release();
        Frame();
    }
    Vector3 At() const { return knob->position(); }
    // Frames until the return ends with the pointer up; -1 if it does not within `most`.
    int FramesUntilHome(int most = 120) {
        for (int i = 1; i <= most; ++i) {
            Frame();
            if (!events.empty() && events.back() == "home") return i;
        }
        return -1;
    }
    using Events = std::vector<std::string>;

    std::unique_ptr<StageFixture> f;
    // This and `knob` point into the stage owned by `f` and are replaced by the next Load.
    AxisConstrainedDragger* d = nullptr;
    Transform* knob = nullptr;
    Events events;
};

::testing::AssertionResult Near(Vector3 got, Vector3 expected) {
    if (Vector3::Distance(got, expected) < 1e-4f) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "at (" << got.x << ", " << got.y << ", " << got.z << ")";
}

// One drag from the knob's starting place to `pointerTo`; `limitHooks` lists the min and max
// events expected, in order, and leaves out press and release.
struct DragCase {
    const char* what;
    std::string fields;  // besides "resetOnRelease": false
    float railScale;
    Vector3 knob;
    float knobTurn;  // degrees about z
    Vector3 pointerTo;
    Vector3 expected;  // world
    std::vector<std::string> limitHooks;
};

TEST_F(Dragging, FollowsThePointerAlongItsAxisBetweenTheLimits) {
    // The pointer's movement is projected on the axis, scaled, then limited. Turned by 90 degrees,
    // the knob's own x points up, so a pointer at (1, 3) moves it to (0, 3). Under a parent scaled
    // by 2, a limit of 5 is world 10 when the range is local and world 5 when it is not.
    const DragCase cases[] = {
        {"along x", "", 1, {}, 0, {3, 1}, {3, 0}, {}},
        {"past max", "", 1, {}, 0, {8, 0}, {5, 0}, {"max"}},
        {"limits are positions, not distances", "", 1, {2, 1}, 0, {9, 2}, {5, 1}, {"max"}},
        {"dragSpeed 2", R"("dragSpeed": 2)", 1, {}, 0, {2, 0}, {4, 0}, {}},
        {"reversed", R"("reverseDirection": true)", 1, {}, 0, {2, 0}, {-2, 0}, {}},
        {"reversed past min", R"("reverseDirection": true)", 1, {}, 0, {7, 0}, {-5, 0}, {"min"}},
        {"y axis", R"("moveAxis": "Y")", 1, {}, 0, {1, -3}, {0, -3}, {}},
        {"its own x, turned up", "", 1, {}, 90, {1, 3}, {0, 3}, {}},
        {"local range, parent scaled 2", R"("useLocalRange": true)", 2, {}, 0, {12, 0}, {10, 0}, {"max"}},
        {"world range, parent scaled 2", "", 2, {}, 0, {12, 0}, {5, 0}, {"max"}},
    };
    for (const DragCase& c : cases) {
        SCOPED_TRACE(c.what);
        std::string fields = R"("resetOnRelease": false)" + (c.fields.empty() ? "" : ", " + c.fields);
        Load(fields, c.railScale, c.knob, c.knobTurn);
        Vector3 start = At();
        Press(start);
        // Going by a halfway point checks that movement adds up over frames. In the last case
        // halfway is 6, already past the limit of 5, and max must still fire just once.
        Move(start + (c.pointerTo - start) * 0.5f);
        Move(c.pointerTo);
        EXPECT_TRUE(Near(At(), c.expected));
        Events hooks;
        for (const std::string& e : events)
            if (e == "min" || e == "max") hooks.push_back(e);
        EXPECT_EQ(hooks, c.limitHooks);
    }
}

TEST_F(Dragging, LimitHookFiresOncePerArrivalAndEndsTheDrag) {
    Load(R"("resetOnRelease": false)");
    Press({0, 0});
    Move({6, 0});
    EXPECT_EQ(events, (Events{"press", "max"}));
    EXPECT_FALSE(d->isDragging);
    // The pointer is still down but the drag ended at the limit, so even moving back inside the
    // range leaves the knob at 5 until a new press.
    Move({7, 0});
    Move({2, 0});
    EXPECT_TRUE(Near(At(), Vector3{5, 0}));
    Release();
    Press({5, 0});
    Move({3, 0});
    EXPECT_TRUE(Near(At(), Vector3{3, 0}));
    Move({9, 0});
    EXPECT_EQ(events, (Events{"press", "max", "release", "press", "max"}));
}

TEST_F(Dragging, StartOnALimitFiresNothingUntilItLeavesAndComesBack) {
    Load(R"("resetOnRelease": false)", 1, {5, 0});
    Press({5, 0});
    Move({7, 0});
    EXPECT_TRUE(Near(At(), Vector3{5, 0}));
    EXPECT_EQ(events, (Events{"press"}));
    // Pushing against the limit it started on did not end the drag, so the same press can take the
    // knob away and bring it back, which counts as an arrival.
    Move({3, 0});
    Move({6, 0});
    EXPECT_EQ(events, (Events{"press", "max"}));
}

TEST_F(Dragging, InstantReturnOnReleaseInTheSameCall) {
    Load(R"("smoothReset": false)");
    Press({0, 0});
    Move({3, 0});
    Release();
    EXPECT_TRUE(Near(At(), Vector3{0, 0}));
    EXPECT_EQ(events, (Events{"press", "release", "home"}));
}

TEST_F(Dragging, SmoothReturnOnReleaseEndsHome) {
    Load();
    Press({0, 0});
    Move({3, 0});
    Release();
    // 3 x 11/12 = 2.75 after the step taken in Release's own frame.
    EXPECT_GT(At().x, 2.7f);
    EXPECT_LT(At().x, 2.8f) << "one twelfth of the way in its first step";
    // Release already took the first of the 66 steps, so about 65 remain; the bounds leave a
    // little room for rounding.
    int frames = FramesUntilHome();
    EXPECT_GE(frames, 64) << "3 x (11/12)^k falls under 0.01 after 66 steps";
    EXPECT_LE(frames, 67);
    // Compared exactly: the return has to finish on the home position itself, not merely within
    // 0.01 of it.
    EXPECT_EQ(At(), Vector3{});
    EXPECT_EQ(events, (Events{"press", "release", "home"}));
}

TEST_F(Dragging, ReturnWithThePointerHeldReArmsFromWhereThePointerIs) {
    Load();
    Press({0, 0});
    Move({6, 0});  // arrives at max: the return starts at once
    EXPECT_EQ(events, (Events{"press", "max"}));
    // From 5 the return needs about 72 steps to come under 0.01, so 80 frames are enough.
    Frame(80);
    EXPECT_EQ(At(), Vector3{});
    EXPECT_TRUE(d->isDragging);
    EXPECT_EQ(events, (Events{"press", "max"})) << "no reset-complete while held";
    // The pointer stayed at 6 during the return and the drag restarted from there, so moving to 7
    // takes the knob 1 unit and not 7.
    Move({7, 0});
    EXPECT_TRUE(Near(At(), Vector3{1, 0}));
    Release();
    EXPECT_GT(FramesUntilHome(), 0);
}

TEST_F(Dragging, InstantReturnWithThePointerHeldReArmsAtOnce) {
    Load(R"("smoothReset": false)");
    Press({0, 0});
    Move({6, 0});
    // Arrival, return and re-arming all happened within the frame of that one move.
    EXPECT_EQ(At(), Vector3{});
    EXPECT_TRUE(d->isDragging);
    Move({7, 0});
    EXPECT_TRUE(Near(At(), Vector3{1, 0}));
    EXPECT_EQ(events, (Events{"press", "max"}));
}

TEST_F(Dragging, PressDuringAReturnRetargetsItAndReArms) {
    Load();
    Press({0, 0});
    Move({4, 0});
    Release();
    // With the step in Release this makes 11 steps: 4 x (11/12)^11 is about 1.54, so the knob is
    // still on its way.
    Frame(10);
    Vector3 second = At();
    ASSERT_GT(second.x, 1.f);
    Press(second);
    EXPECT_TRUE(d->isDragging);
    EXPECT_TRUE(Near(At(), second)) << "the return's target became the position at the press";
    Move(second + Vector3{1, 0});
    EXPECT_TRUE(Near(At(), second + Vector3{1, 0}));
    Release();
    EXPECT_GT(FramesUntilHome(), 0);
    EXPECT_TRUE(Near(At(), second));
    // The interrupted return fires no reset-complete; the single "home" belongs to the second one.
    EXPECT_EQ(events, (Events{"press", "release", "press", "release", "home"}));
}

TEST_F(Dragging, RefusedPressStillFiresItsRelease) {
    Load();
    d->canDrag = false;
    Press({0, 0});
    Move({3, 0});
    Release();
    Frame(10);
    EXPECT_EQ(At(), Vector3{});
    EXPECT_FALSE(d->haveDrag);
    // A listener can therefore receive a release without a press before it.
    EXPECT_EQ(events, (Events{"release"}));
}

TEST_F(Dragging, SwitchedOffDuringAPressTheReturnEndsAsIfReleased) {
    Load();
    Press({0, 0});
    EXPECT_TRUE(d->haveDrag);
    Move({6, 0});
    // The return is under way and the pointer is still down. It runs on while the component is
    // disabled and fires "home", which a held pointer otherwise prevents.
    d->enabled = false;
    EXPECT_FALSE(d->haveDrag);
    EXPECT_GT(FramesUntilHome(), 0);
    EXPECT_FALSE(d->isDragging) << "not re-armed";
    Release();
    EXPECT_EQ(events, (Events{"press", "max", "home"})) << "a switched-off dragger hears no release";
}

TEST_F(Dragging, SwitchedOffItReceivesNothing) {
    Load();
    d->enabled = false;
    Press({0, 0});
    Move({3, 0});
    Release();
    EXPECT_EQ(At(), Vector3{});
    // Unlike a dragger with canDrag off, a disabled one does not report the release either.
    EXPECT_TRUE(events.empty());
}

}  // namespace
}  // namespace ts::test
