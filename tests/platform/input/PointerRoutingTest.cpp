/*
 * Plays mouse and finger gestures into a small stage and checks which objects hear which pointer
 * events, in what order and with what data. The fixture builds a camera, a doll and a canvas icon;
 * its pointer() supplies presses, moves and releases, and Frame() runs the stage. Handlers on
 * scene objects append to one shared log and keep their latest event, while clicks on the icon are
 * counted apart. Several tests skip the events and ask PointerInput::HitTest what lies under a
 * point. The log outlives a test, so the fixture empties it and must be built before anything is
 * expected of it.
 */
#include <gtest/gtest.h>

#include <functional>

#include "input/Collider2D.h"
#include "input/Input.h"
#include "input/Physics2DRaycaster.h"
#include "input/PointerHooks.h"
#include "input/PointerInput.h"
#include "platform/render/TestScene.h"
#include "reflect/TypeBuilder.h"
#include "render/SpriteRenderer.h"
#include "ui/Button.h"
#include "ui/GraphicRaycaster.h"
#include "ui/Image.h"
#include "ui/RectMask.h"

namespace ts::test {
namespace {

// One log for all recorders, so it shows the order between objects as well as within one: a
// "Card.down" can be seen to come before a "Doll.exit".
std::vector<std::string>& Events() {
    static std::vector<std::string> e;
    return e;
}

// Notes every pointer event it gets as "<object>.<event>".
class Recorder : public Component,
                 public PointerPressHandler,
                 public PointerReleaseHandler,
                 public PointerDragHandler,
                 public PointerClickHandler,
                 public PointerEnterHandler,
                 public PointerExitHandler {
public:
    const TypeInfo& type() const override { return StaticType(); }
    static const TypeInfo& StaticType() {
        static const TypeInfo t = TypeBuilder<Recorder>("Recorder").Build();
        return t;
    }
    // Overwritten by each event. After a release it holds the up event, or the click if one
    // followed, so a drag's delta has to be read before the next event arrives.
    PointerEvent last;

    void OnPointerDown(const PointerEvent& e) override { Note("down", e); }
    void OnPointerUp(const PointerEvent& e) override { Note("up", e); }
    void OnDrag(const PointerEvent& e) override { Note("drag", e); }
    void OnPointerClick(const PointerEvent& e) override { Note("click", e); }
    void OnPointerEnter(const PointerEvent& e) override { Note("enter", e); }
    void OnPointerExit(const PointerEvent& e) override { Note("exit", e); }

private:
    // The name logged is the receiver's own, not that of the object hit: a press on Doll/Arm can
    // be logged as "Doll.down".
    void Note(const char* what, const PointerEvent& e) {
        Events().push_back(gameObject().name + "." + what);
        last = e;
    }
};

// A camera (108 pixels per world unit on 1920 x 1080) that hit-tests scene objects, a doll of
// 2 x 2 units at the origin, and a canvas that hit-tests its icon at the top-left.
struct Routing : TestScene {
    // Plain pointers to components that live on the stage's objects. A test that destroys one, as
    // with sceneHits further down, must not use its pointer afterwards.
    Physics2DRaycaster* sceneHits;
    GraphicRaycaster* uiHits;
    Recorder* doll;
    Button* icon;
    int clicks = 0;

    Routing() {
        Events().clear();
        Camera& cam = AddCamera();
        sceneHits = cam.gameObject().AddComponent<Physics2DRaycaster>();
        GameObject& d = Add("Doll");
        // 2 units are 216 pixels, so around the screen's centre the doll covers x from 852 to 1068
        // and y from 432 to 648. The pointer positions in the tests rest on these edges.
        d.AddComponent<BoxCollider2D>()->size = {2, 2};
        doll = d.AddComponent<Recorder>();
        Canvas& canvas = AddCanvas();
        uiHits = canvas.gameObject().AddComponent<GraphicRaycaster>();
        GameObject& i = AddRect("Icon", canvas.gameObject(), {-800, 400}, {100, 100});
        i.AddComponent<Image>();
        icon = i.AddComponent<Button>();
        // The listener keeps the fixture's address, so a Routing has to stay where it was built: a
        // copy's icon clicks would still be counted in the first one.
        icon->onClick.AddListener([this](const Value&) { ++clicks; });
        Frame();
    }
};

TEST(PointerRouting, PressDragAndReleaseReachThePressedObject) {
    Routing r;
    ASSERT_TRUE(r.pointer().PressOn("Doll"));
    r.Frame();
    EXPECT_TRUE(Input::GetMouseButtonDown(0));
    EXPECT_TRUE(Input::GetMouseButton(0));
    EXPECT_EQ(r.doll->last.position, (Vector2{960, 540}));
    r.pointer().Move({965, 540});  // within the drag threshold
    r.Frame();
    EXPECT_FALSE(Input::GetMouseButtonDown(0));
    // 1068 - 960 = 108 from the press, where counting from the ignored move to 965 would give 103.
    // The small move is held back, not lost.
    r.pointer().Move({1068, 540});
    r.Frame();
    EXPECT_EQ(r.doll->last.delta, (Vector2{108, 0}));  // the first drag counts from the press
    EXPECT_EQ(r.doll->last.pressPosition, (Vector2{960, 540}));
    // The doll's right edge is at 1068, so this move is off it, yet the pressed doll still gets
    // the drag. From the second drag on, delta is the plain step: 1100 - 1068 = 32.
    r.pointer().Move({1100, 540});
    r.Frame();
    EXPECT_EQ(r.doll->last.delta, (Vector2{32, 0}));
    EXPECT_EQ(Input::mousePosition(), (Vector3{1100, 540, 0}));
    r.pointer().Release({1500, 900});  // off the doll
    r.Frame();
    EXPECT_TRUE(Input::GetMouseButtonUp(0));
    EXPECT_FALSE(Input::GetMouseButton(0));
    // The drag goes on off the doll, and the release's own move is a drag too.
    EXPECT_EQ(Events(), (std::vector<std::string>{"Doll.enter", "Doll.down", "Doll.drag", "Doll.exit", "Doll.drag",
                                                  "Doll.drag", "Doll.up"}));
    // The up event goes to the doll because it was pressed, though nothing lies under (1500, 900):
    // who receives an event and what it hit are separate. No click follows, since the press became
    // a drag.
    EXPECT_FALSE(r.doll->last.hit);
    r.Frame();
    EXPECT_FALSE(Input::GetMouseButtonUp(0));
}

// At its first drag, hands the pointer over to `to`.
class HandsOver : public Component, public PointerDragHandler {
public:
    const TypeInfo& type() const override { return StaticType(); }
    static const TypeInfo& StaticType() {
        static const TypeInfo t = TypeBuilder<HandsOver>("HandsOver").Build();
        return t;
    }
    // Has to be set before the first drag, which dereferences it unchecked.
    GameObject* to = nullptr;
    void OnDrag(const PointerEvent& e) override {
        // The dragStart test limits this to one hand-over per drag. The call comes from inside a
        // drag event, so the pointer changes its target while that event is still being delivered.
        if (e.dragStart) PointerInput::Of(stage())->HandOver(e.pointerId, *to);
    }
};

TEST(PointerRouting, AHandedOverPointerGoesOnWithItsNewTarget) {
    Routing r;
    // The card has no collider, so no hit-test finds it and no "Card.enter" is logged: whatever it
    // hears comes from the hand-over alone.
    GameObject& card = r.Add("Card", nullptr, {5, 0, 0});
    auto* cardRecorder = card.AddComponent<Recorder>();
    // The doll now has two drag handlers and both hear the same drag: the recorder logs
    // "Doll.drag", and this one passes the pointer on.
    r.doll->gameObject().AddComponent<HandsOver>()->to = &card;
    r.pointer().PressOn("Doll");
    r.pointer().Move({1068, 540});
    r.Frame();
    EXPECT_EQ(cardRecorder->last.position, (Vector2{1068, 540})) << "pressed where the pointer is";
    // The hand-over acts as a fresh press at 1068, so the card gets a dragStart of its own,
    // although the doll has already had one for the same gesture.
    r.pointer().Move({1100, 540});
    r.Frame();
    EXPECT_TRUE(cardRecorder->last.dragStart);
    EXPECT_EQ(cardRecorder->last.delta, (Vector2{32, 0})) << "counted from the hand-over";
    r.pointer().Release();
    r.Frame();
    EXPECT_EQ(Events(), (std::vector<std::string>{"Doll.enter", "Doll.down", "Doll.drag", "Card.down", "Doll.exit",
                                                  "Card.drag", "Card.up"}))
        << "no release nor click for what let go of it";
}

TEST(PointerRouting, AClickIsAPressAndReleaseOnTheSameObjectWithoutADrag) {
    Routing r;
    r.pointer().PressOn("Doll");
    // No frame runs between press and release, yet both are delivered: a tap shorter than a frame
    // is not lost.
    r.pointer().Release();
    r.Frame();
    EXPECT_EQ(Events(), (std::vector<std::string>{"Doll.enter", "Doll.down", "Doll.up", "Doll.click"}));
    Events().clear();
    ASSERT_TRUE(r.pointer().PressOn("Canvas/Icon"));
    // The icon has the press and the doll the release, so neither is clicked. The full click that
    // follows brings the count to 1, which shows that the broken gesture left nothing behind.
    r.pointer().MoveTo("Doll");
    r.pointer().Release();
    r.Frame();
    EXPECT_EQ(r.clicks, 0);  // released elsewhere
    ASSERT_TRUE(r.pointer().PressOn("Canvas/Icon"));
    r.pointer().Release();
    r.Frame();
    EXPECT_EQ(r.clicks, 1);
}

TEST(PointerRouting, EventsGoToTheNearestLiveHandlerUpTheHierarchy) {
    Routing r;
    // 3 units to the right is x = 1284, well outside the doll's own box, so the press can only hit
    // the arm's collider.
    GameObject& arm = r.Add("Arm", &r.doll->gameObject(), {3, 0, 0});
    arm.AddComponent<BoxCollider2D>();
    auto* armRecorder = arm.AddComponent<Recorder>();
    // A disabled handler is passed over and the search goes on to the parent. The event's hit
    // still names the arm, as checked below.
    armRecorder->enabled = false;
    r.pointer().PressOn("Doll/Arm");
    r.Frame();
    EXPECT_EQ(r.doll->last.hit.get(), &arm);
    EXPECT_EQ(Events(), (std::vector<std::string>{"Doll.enter", "Doll.down"}));

    r.doll->enabled = false;  // switched off during the press: it hears no more
    r.pointer().Release();
    r.Frame();
    // Still the enter and the down: neither an up nor a click was added.
    EXPECT_EQ(Events().size(), 2u);
}

TEST(PointerRouting, NothingReachesTheStageWithBothHitTestersOff) {
    Routing r;
    r.sceneHits->enabled = false;
    r.uiHits->enabled = false;
    for (const char* target : {"Doll", "Canvas/Icon"}) {
        // PressOn succeeds even with both hit-testers off: its result tells that the target was
        // found, not that anything heard the press.
        ASSERT_TRUE(r.pointer().PressOn(target));
        r.pointer().Release();
        r.Frame();
    }
    EXPECT_TRUE(Events().empty());
    EXPECT_EQ(r.clicks, 0);
    EXPECT_TRUE(Input::GetMouseButtonUp(0));  // polling still sees the pointer

    r.uiHits->enabled = true;  // each one alone
    // Two whole gestures go into one frame here. The one on the doll finds no hit-tester for scene
    // objects, and the one on the icon still counts as a click.
    r.pointer().PressOn("Doll");
    r.pointer().Release();
    ASSERT_TRUE(r.pointer().PressOn("Canvas/Icon"));
    r.pointer().Release();
    r.Frame();
    EXPECT_TRUE(Events().empty());
    EXPECT_EQ(r.clicks, 1);
    r.uiHits->enabled = false;
    r.sceneHits->enabled = true;
    r.pointer().PressOn("Doll");
    r.pointer().Release();
    r.Frame();
    // Enter, down, up and click. There is no exit, because a mouse stays over the doll after its
    // button is released.
    EXPECT_EQ(Events().size(), 4u);
}

TEST(PointerRouting, UiIsInFrontOfSceneObjectsUnlessItsHitTesterIsOff) {
    Routing r;
    r.icon->transform().setPosition({960, 540, 0});  // over the doll
    r.pointer().PressOn("Doll");
    r.pointer().Release();
    r.Frame();
    EXPECT_EQ(r.clicks, 1);
    // Not even an enter: what the icon covers is not hovered either.
    EXPECT_TRUE(Events().empty());
    r.uiHits->enabled = false;
    r.pointer().PressOn("Doll");
    r.Frame();
    EXPECT_EQ(Events(), (std::vector<std::string>{"Doll.enter", "Doll.down"}));
}

TEST(PointerRouting, OverlappingSceneObjectsGoBySortingThenDepth) {
    Routing r;
    // The doll's box lies under the same point and would be one more candidate; inactive, it
    // leaves the circles to compete among themselves.
    r.doll->gameObject().SetActive(false);
    auto add = [&](const char* name, int order, float z) {
        GameObject& go = r.Add(name, nullptr, {0, 0, z});
        go.AddComponent<CircleCollider2D>();
        go.AddComponent<SpriteRenderer>()->sortingOrder = order;
        go.AddComponent<Recorder>();
    };
    // Low has the smallest z and so is the nearest, but sorting order is compared first and its 1
    // loses to the others' 2. Depth only decides between High at 0 and Near at -1.
    add("Low", 1, -5);
    add("High", 2, 0);
    add("Near", 2, -1);
    add("Later", 2, -1);
    PointerInput& p = *PointerInput::Of(r.stage);
    EXPECT_EQ(p.HitTest({960, 540})->name, "Later");  // equal sorting and depth: later in the hierarchy
    r.stage.Find("Later")->SetActive(false);
    EXPECT_EQ(p.HitTest({960, 540})->name, "Near");
    // Order 0 puts Near behind High although it is still the closer of the two.
    r.stage.Find("Near")->GetComponent<SpriteRenderer>()->sortingOrder = 0;
    EXPECT_EQ(p.HitTest({960, 540})->name, "High");
    // The radius is 54 pixels, so 55 is just outside.
    EXPECT_FALSE(p.HitTest({960 + 55, 540}));  // outside the circles of radius 0.5
}

// Hit-testing keeps what it tests from one event to the next: every kind of change to the scene
// is seen by the next hit-test, in the frame it happens.
TEST(PointerRouting, HitsFollowTheSceneAsItChanges) {
    Routing r;
    PointerInput& p = *PointerInput::Of(r.stage);
    auto add = [&](const char* name, GameObject* parent) -> GameObject& {
        GameObject& go = r.Add(name, parent);
        go.AddComponent<BoxCollider2D>();
        return go;
    };
    GameObject& a = add("A", nullptr);
    GameObject& group = r.Add("Group");
    GameObject& b = add("B", &group);
    GameObject& c = add("C", &group);
    GameObject* made = nullptr;
    GameObject& cover = r.AddRect("Cover", r.uiHits->gameObject(), {}, {100, 100});
    // Hidden before it gets its image: as UI it would be in front of every collider at the centre
    // and decide all the earlier steps.
    cover.SetActive(false);
    cover.AddComponent<Image>();
    struct Step {
        const char* what;
        std::function<void()> change;
        const char* hit;  // at the centre of the screen; "" for nothing
    };
    // The steps add up, so a row cannot be moved or dropped alone. "shown" gives C because B is
    // still hidden by its own flag, and made is null until the row that creates it.
    const Step steps[] = {
        {"as built: the last in the hierarchy", [] {}, "C"},
        {"siblings reordered", [&] { c.transform().SetSiblingIndex(0); }, "B"},
        {"hidden", [&] { b.SetActive(false); }, "C"},
        {"parent hidden", [&] { group.SetActive(false); }, "A"},
        {"shown", [&] { group.SetActive(true); }, "C"},
        {"made", [&] { made = &add("Made", nullptr); }, "Made"},
        {"collider switched off", [&] { made->GetComponent<BoxCollider2D>()->enabled = false; }, "C"},
        {"reparented after the rest", [&] { a.transform().SetParent(&made->transform()); }, "A"},
        {"collider removed", [&] { r.stage.Destroy(a.GetComponent<BoxCollider2D>()); }, "C"},
        {"destroyed", [&] { r.stage.Destroy(&group); }, "Doll"},
        {"collider added", [&] { made->AddComponent<CircleCollider2D>(); }, "Made"},
        {"a graphic shown over it", [&] { cover.SetActive(true); }, "Cover"},
        {"UI hit-tester off", [&] { r.uiHits->enabled = false; }, "Made"},
        {"scene hit-tester removed", [&] { r.stage.Destroy(r.sceneHits); }, ""},
        {"a hit-tester added", [&] { r.uiHits->gameObject().AddComponent<GraphicRaycaster>(); }, "Cover"},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.change();
        // Lets what was passed to Destroy go before the hit-test.
        r.Frame();
        Ref<GameObject> hit = p.HitTest({960, 540});
        EXPECT_EQ(hit ? hit->name : "", step.hit);
    }
}

// The UI hit-tester over a canvas that changes: graphics and masks shown, hidden, switched,
// moved and reordered. Where they are and which are raycast targets change no list, yet count.
TEST(PointerRouting, UiHitsFollowMasksAndGraphicsAsTheyChange) {
    Routing r;
    PointerInput& p = *PointerInput::Of(r.stage);
    GameObject& canvas = r.uiHits->gameObject();
    GameObject& outer = r.AddRect("Outer", canvas, {0, 0}, {400, 400});
    auto* outerMask = outer.AddComponent<RectMask>();
    GameObject& inner = r.AddRect("Inner", outer, {0, 0}, {200, 200});
    auto* innerMask = inner.AddComponent<RectMask>();
    // Seen only where both masks let it through: the inner one reaches 100 pixels from the centre,
    // so at 150 the graphic is cut off although it is 1000 wide.
    auto* wide = r.AddRect("Wide", inner, {0, 0}, {1000, 100}).AddComponent<Image>();
    GameObject& over = r.AddRect("Over", canvas, {300, 0}, {100, 100});
    auto* overImage = over.AddComponent<Image>();
    auto& innerRect = static_cast<RectTransform&>(inner.transform());
    auto& overRect = static_cast<RectTransform&>(over.transform());
    struct Step {
        const char* what;
        std::function<void()> change;
        const char* atSide;    // 150 pixels right of the centre: in the outer mask, out of the inner
        const char* atCentre;  // over the doll
    };
    // Each row starts from the state the last one left. The doll ends 108 pixels from the centre,
    // so with no graphic at the side nothing is hit there.
    const Step steps[] = {
        {"as built: clipped by the inner mask", [] {}, "", "Wide"},
        {"inner mask off", [&] { innerMask->enabled = false; }, "Wide", "Wide"},
        {"inner mask on, moved right",
         [&] {
             // The inner mask now spans 50 to 250 right of the centre and takes its graphic along:
             // 150 is inside, the centre is not.
             innerMask->enabled = true, innerRect.setAnchoredPosition({150, 0});
         },
         "Wide", "Doll"},
        {"not a raycast target", [&] { wide->raycastTarget = false; }, "", "Doll"},
        {"a target again, another moved over it",
         [&] {
             // Spans 100 to 200 and comes after Outer among the canvas's children, so it is in
             // front.
             wide->raycastTarget = true, overRect.setAnchoredPosition({150, 0});
         },
         "Over", "Doll"},
        {"that one put behind", [&] { over.transform().SetSiblingIndex(0); }, "Wide", "Doll"},
        {"the outer mask shrunk",
         [&] {
             // The outer mask now ends at 50, where the inner one begins, so Wide is cut at 150.
             // Over is not a child of the mask and shows.
             static_cast<RectTransform&>(outer.transform()).setSizeDelta({100, 100});
         },
         "Over", "Doll"},
        {"the outer mask removed", [&] { r.stage.Destroy(outerMask); }, "Wide", "Doll"},
        {"its graphic switched off", [&] { wide->enabled = false; }, "Over", "Doll"},
        {"the other hidden", [&] { over.SetActive(false); }, "", "Doll"},
        {"a graphic added in front",
         [&] {
             // Top covers only 145 to 155, but as the canvas's last child it is in front of both
             // the others.
             overImage->gameObject().SetActive(true),
                 r.AddRect("Top", canvas, {150, 0}, {10, 10}).AddComponent<Image>();
         },
         "Top", "Doll"},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.change();
        r.Frame();
        Ref<GameObject> side = p.HitTest({960 + 150, 540}), centre = p.HitTest({960, 540});
        EXPECT_EQ(side ? side->name : "", step.atSide);
        EXPECT_EQ(centre ? centre->name : "", step.atCentre);
    }
}

TEST(PointerRouting, AnObjectScaledToNothingIsNotHit) {
    Routing r;
    GameObject& shrunk = r.Add("Shrunk", nullptr, {5, 3, 0});  // far from the doll
    shrunk.AddComponent<BoxCollider2D>()->size = {2, 2};
    PointerInput& p = *PointerInput::Of(r.stage);
    EXPECT_EQ(p.HitTest({960 + 5 * 108, 540 + 3 * 108})->name, "Shrunk");
    // A zero on x or y alone is enough to leave the box without any area.
    for (Vector3 scale : {Vector3{0, 0, 0}, Vector3{0, 1, 1}, Vector3{1, 0, 1}}) {
        // No frame runs before the hit-tests, so a changed transform has to count at once.
        shrunk.transform().setLocalScale(scale);
        EXPECT_FALSE(p.HitTest({960 + 5 * 108, 540 + 3 * 108})) << scale.x << " " << scale.y;
        EXPECT_EQ(p.HitTest({960, 540})->name, "Doll") << "a shrunk object covers nothing else either";
    }
}

TEST(PointerRouting, HoverEntersAndExitsAndALiftedFingerLeaves) {
    Routing r;
    r.pointer().MoveTo("Doll");
    // Both moves fall in one frame and each is routed by itself; looking only at the last position
    // would miss the visit to the doll.
    r.pointer().Move({100, 100});
    r.Frame();
    EXPECT_EQ(Events(), (std::vector<std::string>{"Doll.enter", "Doll.exit"}));
    Events().clear();
    const int finger = 3;
    r.pointer().PressOn("Doll", finger);
    r.pointer().Release(finger);
    r.Frame();
    EXPECT_EQ(Events(), (std::vector<std::string>{"Doll.enter", "Doll.down", "Doll.up", "Doll.click", "Doll.exit"}));
}

TEST(PointerRouting, PointerHooksOnAnAreaTellASwipeFromItsMovesAndFromATap) {
    Routing r;
    GameObject& area = r.Add("Area", nullptr, {-5, 0, 0});
    // Reaches 216 pixels from its centre each way.
    area.AddComponent<BoxCollider2D>()->size = {4, 4};
    auto* hooks = area.AddComponent<PointerHooks>();
    int swipes = 0, moves = 0;
    hooks->onBeginDrag.AddListener([&](const Value&) { ++swipes; });
    hooks->onDrag.AddListener([&](const Value&) { ++moves; });
    const Vector2 centre{960 - 5 * 108, 540};
    r.pointer().Press(centre);
    r.pointer().Move(centre + Vector2{5, 0});  // within the threshold: still a tap
    r.pointer().Release(centre);
    r.Frame();
    EXPECT_EQ(swipes + moves, 0);
    r.pointer().Press(centre);
    for (float x : {30.f, 60.f, 400.f}) r.pointer().Move(centre + Vector2{x, 0});  // the last one off the area
    // Without a position the release adds no move, so onDrag stays at three. The first of them
    // fires onBeginDrag as well.
    r.pointer().Release();
    r.Frame();
    EXPECT_EQ(swipes, 1);
    EXPECT_EQ(moves, 3);
    // Two fingers swiping at once are two swipes.
    r.pointer().Press(centre, 1);
    r.pointer().Press(centre + Vector2{0, 50}, 2);
    // Each finger travels 60 pixels from its own press, from 0 to -60 and from 50 to 110, and
    // starts its own drag: 1 + 2 swipes.
    r.pointer().Move(centre + Vector2{0, -60}, 1);
    r.pointer().Move(centre + Vector2{0, 110}, 2);
    r.pointer().Release(1);
    r.pointer().Release(2);
    r.Frame();
    EXPECT_EQ(swipes, 3);
}

}  // namespace
}  // namespace ts::test
