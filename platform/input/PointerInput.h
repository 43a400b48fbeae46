#pragma once
#include <vector>

#include "input/PointerEvent.h"
#include "input/PointerHitTester.h"
#include "input/SceneComponents.h"

namespace ts {

class Stage;

// The stage's pointers. The backend reports presses, moves and releases (mouse and touch
// alike, each pointer by its id, positions in screen pixels with y up) at any time; they are
// routed in order at the start of the next frame (FramePhase::input): hit-tested (UI first,
// then scene objects), then delivered to the handlers of PointerEvent.h. Pointer kMouse is the
// mouse, which goes on hovering when its button is up; any other id is a finger, which leaves
// (exit events) when it is lifted.
class PointerInput {
public:
    static constexpr int kMouse = 0;

    explicit PointerInput(Stage& stage) : stage_(stage) {}

    static PointerInput& Install(Stage& stage);
    static PointerInput* Of(const Stage& stage);

    void Press(int pointerId, Vector2 screen);
    void Move(int pointerId, Vector2 screen);
    void Release(int pointerId, Vector2 screen);

    // The primary pointer (the mouse, or the first finger down), as polled during a frame.
    bool pressedThisFrame() const { return pressedThisFrame_; }
    bool releasedThisFrame() const { return releasedThisFrame_; }
    bool held() const;
    Vector2 position() const { return position_; }

    // The front-most object under a screen point; empty where nothing is hit or the
    // hit-testers over it are switched off.
    Ref<GameObject> HitTest(Vector2 screen) const;

    // Hands a held pointer over to `to`, as if it had gone down there now: its press, drag,
    // release and click go to the handlers on `to` from here on (the press at once), so a drag
    // begun on a list entry goes on moving what the entry brought out.
    void HandOver(int pointerId, GameObject& to);

    float dragThreshold = 10;  // pixels a held pointer moves before drags are delivered

    void Tick();
    // Instead of Tick while a stage is designed: what the pointers did only moves what is
    // polled (position, pressed and released this frame); nothing is hit-tested or delivered.
    void Poll();

private:
    enum class Kind { press, move, release };
    struct Queued {
        Kind kind;
        int id;
        Vector2 position;
    };
    struct Pointer {
        int id = 0;
        bool down = false, dragging = false, clickable = false;
        Vector2 position, pressPosition, lastDrag;
        Ref<GameObject> pressTarget, releaseTarget, dragTarget, clickTarget;
        std::vector<Ref<GameObject>> hovered;  // the object under it and its ancestors
    };

    Pointer& Find(int id);
    PointerEvent EventFor(const Pointer& p, Ref<GameObject> hit) const;
    void DoPress(Pointer& p, Vector2 pos);
    void DoMove(Pointer& p, Vector2 pos);
    void DoRelease(Pointer& p, Vector2 pos);
    void Hover(Pointer& p, const PointerEvent& e);
    template <class H>
    void Deliver(const Ref<GameObject>& target, void (H::*method)(const PointerEvent&), const PointerEvent& e,
                 const char* what);

    Stage& stage_;
    std::vector<Queued> queue_, routing_;
    std::vector<Pointer> pointers_;
    // Kept from event to event, so that moves and drags take nothing from the heap.
    mutable SceneComponents<PointerHitTester> testers_;
    std::vector<Ref<Component>> receivers_;  // a stack: a handler's own deliveries go on top
    std::vector<Ref<GameObject>> hoveredBefore_;
    std::vector<std::vector<Ref<GameObject>>> spareChains_;  // of lifted fingers
    int primary_ = 0;
    Vector2 position_;
    bool pressedThisFrame_ = false, releasedThisFrame_ = false;
};

}  // namespace ts
