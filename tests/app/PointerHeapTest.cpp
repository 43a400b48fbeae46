// Pointer input over a warmed stage takes nothing from the heap, counted at malloc: the
// hit-tests, the hover chains and the deliveries of a press, a drag and a release, and the
// firing of the hooks bound to them (calls by name, an object's own operation, code listeners).
#include <gtest/gtest.h>

#include "measure/HeapCount.h"
#include "input/Collider2D.h"
#include "input/Physics2DRaycaster.h"
#include "input/PointerEvent.h"
#include "input/PointerHooks.h"
#include "platform/render/TestScene.h"
#include "reflect/TypeBuilder.h"
#include "ui/GraphicRaycaster.h"
#include "ui/Image.h"

namespace ts::test {
namespace {

// Counts what it hears, taking nothing from the heap itself.
class Counter : public Component,
                public PointerPressHandler,
                public PointerDragHandler,
                public PointerClickHandler,
                public PointerEnterHandler,
                public PointerExitHandler {
public:
    const TypeInfo& type() const override { return StaticType(); }
    static const TypeInfo& StaticType() {
        static const TypeInfo t = TypeBuilder<Counter>("Counter").Op("Called", &Counter::Called).Build();
        return t;
    }
    struct Heard {
        int downs = 0, drags = 0, clicks = 0, enters = 0, exits = 0, calls = 0, listened = 0;
    } heard;
    void Called() { ++heard.calls; }
    void OnPointerDown(const PointerEvent&) override { ++heard.downs; }
    void OnDrag(const PointerEvent&) override { ++heard.drags; }
    void OnPointerClick(const PointerEvent&) override { ++heard.clicks; }
    void OnPointerEnter(const PointerEvent&) override { ++heard.enters; }
    void OnPointerExit(const PointerEvent&) override { ++heard.exits; }
};

TEST(PointerHeap, APressDragAndReleaseOnAWarmedStageAllocateNothing) {
    if (!HeapCounted()) GTEST_SKIP() << "this build counts no allocations";
    TestScene s;
    Camera& cam = s.AddCamera();
    cam.gameObject().AddComponent<Physics2DRaycaster>();
    GameObject& doll = s.Add("Doll");
    s.Add("Arm", &doll, {1, 0, 0}).AddComponent<BoxCollider2D>()->size = {2, 2};  // hit below its handler
    auto* counter = doll.AddComponent<Counter>();
    const Counter::Heard& heard = counter->heard;
    auto* hooks = doll.AddComponent<PointerHooks>();
    hooks->onDrag.AddCall(counter, "Called");
    hooks->onPointerClick.AddCall(&doll, "SetActive", true);  // shown already: stays
    hooks->onPointerDown.AddListener([&counter](const Value&) { ++counter->heard.listened; });
    Canvas& canvas = s.AddCanvas();
    canvas.gameObject().AddComponent<GraphicRaycaster>();
    s.AddRect("Icon", canvas.gameObject(), {-800, 400}, {100, 100}).AddComponent<Image>();
    s.Frame();

    const Vector2 arm{960 + 108, 540}, icon{160, 940};
    const auto gestures = [&](int id) {
        s.pointer().Press(arm, id);  // a drag off the arm, across the icon
        s.Frame();
        for (float x : {20.f, 200.f, -700.f, -800.f}) {
            s.pointer().Move(arm + Vector2{x, 0}, id);
            s.Frame();
        }
        s.pointer().Move(icon, id);
        s.Frame();
        s.pointer().Release(id);
        s.Frame();
        s.pointer().Press(arm, id);  // a tap
        s.pointer().Release(id);
        s.Frame();
    };
    for (int id : {PointerInput::kMouse, 4}) {
        SCOPED_TRACE(id);
        gestures(id);  // warm
        const Counter::Heard before = heard;
        const size_t allocations = HeapAllocationsOfThisThread();
        gestures(id);
        EXPECT_EQ(HeapAllocationsOfThisThread() - allocations, 0u);
        EXPECT_EQ(heard.downs - before.downs, 2);
        EXPECT_EQ(heard.drags - before.drags, 5);
        EXPECT_EQ(heard.clicks - before.clicks, 1);
        EXPECT_EQ(heard.calls - before.calls, 5);
        EXPECT_EQ(heard.listened - before.listened, 2);
        EXPECT_EQ(heard.enters - before.enters, id == PointerInput::kMouse ? 1 : 2);  // the mouse hovers on
        EXPECT_EQ(heard.exits - before.exits, id == PointerInput::kMouse ? 1 : 2);
    }
}

}  // namespace
}  // namespace ts::test
