/*
 * Queues what the backend reports and replays it in order once a frame, turning each report into
 * hover, press, drag, release and click deliveries. Press, drag, release and click targets are
 * resolved at the press by walking up from the hit object, and they stay with the pointer until
 * its release or a HandOver, wherever it moves. The hit-test is still repeated for later events,
 * because it decides hovering and whether a release counts as a click. Scratch vectors are shared
 * between events, so Deliver has to cope with being entered again from a handler.
 */
#include "input/PointerInput.h"

#include <algorithm>

#include "core/Stage.h"
#include "runtime/Guard.h"

namespace ts {
namespace {

template <class H>
bool HandlesHere(const GameObject& go) {
    for (const auto& c : go.components())
        if (dynamic_cast<H*>(c.get()) && c->isActiveAndEnabled()) return true;
    return false;
}

// The hit object or its nearest ancestor with a live handler of kind H.
template <class H>
Ref<GameObject> Resolve(const Ref<GameObject>& hit) {
    // Each handler kind is resolved on its own: a press on a label inside a button can find its
    // press handler on the label and its click handler on the button.
    for (GameObject* go = hit.get(); go;) {
        if (HandlesHere<H>(*go)) return Ref<GameObject>(go);
        Transform* parent = go->transform().parent();
        go = parent ? &parent->gameObject() : nullptr;
    }
    return {};
}

}  // namespace

template <class H>
void PointerInput::Deliver(const Ref<GameObject>& target, void (H::*method)(const PointerEvent&), const PointerEvent& e,
                           const char* what) {
    GameObject* go = target.get();
    if (!go) return;
    // A handler may add or remove components: deliver to those there now, while they live.
    const size_t from = receivers_.size();
    for (const auto& c : go->components())
        if (dynamic_cast<H*>(c.get())) receivers_.emplace_back(c.get());
    const size_t to = receivers_.size();
    // Indexes, not iterators: a handler that triggers another delivery pushes onto receivers_ and
    // may reallocate it. The nested call shrinks it back to its own start, so the entries from..to
    // stay in place.
    for (size_t i = from; i < to; ++i) {
        Component* c = receivers_[i].get();
        // Checked just before each call, since an earlier handler may have destroyed this
        // component or switched it off.
        if (!c || !c->isActiveAndEnabled()) continue;
        Guarded(c, c->type().name, what, [&] { (dynamic_cast<H*>(c)->*method)(e); });
    }
    receivers_.resize(from);
}

PointerInput& PointerInput::Install(Stage& stage) {
    if (PointerInput* existing = Of(stage)) return *existing;
    PointerInput& p = stage.SetService(std::make_unique<PointerInput>(stage));
    stage.OnPhase(FramePhase::input, [&p] { p.Tick(); });
    return p;
}

PointerInput* PointerInput::Of(const Stage& stage) { return stage.service<PointerInput>(); }

void PointerInput::Press(int id, Vector2 screen) { queue_.push_back({Kind::press, id, screen}); }
void PointerInput::Move(int id, Vector2 screen) { queue_.push_back({Kind::move, id, screen}); }
void PointerInput::Release(int id, Vector2 screen) { queue_.push_back({Kind::release, id, screen}); }

bool PointerInput::held() const {
    // Stays false once the primary finger is lifted, even while a second finger is still down.
    return std::any_of(pointers_.begin(), pointers_.end(),
                       [&](const Pointer& p) { return p.id == primary_ && p.down; });
}

Ref<GameObject> PointerInput::HitTest(Vector2 screen) const {
    std::optional<PointerHit> best;
    for (const PointerHitTester* tester : testers_.Of(stage_)) {
        std::optional<PointerHit> hit = tester->Raycast(screen);
        if (hit && hit->object && (!best || !best->InFrontOf(*hit))) best = hit;  // ties: the later tester
    }
    return best ? best->object : Ref<GameObject>();
}

// Returns the pointer with this id, adding it when it is new. Adding or erasing a pointer can move
// the others, so the reference must not be kept across either.
PointerInput::Pointer& PointerInput::Find(int id) {
    for (Pointer& p : pointers_)
        if (p.id == id) return p;
    Pointer& p = pointers_.emplace_back();
    p.id = id;
    if (!spareChains_.empty()) {
        p.hovered = std::move(spareChains_.back());
        spareChains_.pop_back();
    }
    return p;
}

PointerEvent PointerInput::EventFor(const Pointer& p, Ref<GameObject> hit) const {
    return PointerEvent{p.id, p.position, p.pressPosition, {}, std::move(hit)};
}

void PointerInput::Tick() {
    pressedThisFrame_ = releasedThisFrame_ = false;
    routing_.clear();
    routing_.swap(queue_);  // what handlers report now is routed next frame
    for (const Queued& q : routing_) {
        bool anyDown = std::any_of(pointers_.begin(), pointers_.end(), [](const Pointer& p) { return p.down; });
        // Re-chosen only while nothing is down: if finger 1 and then finger 2 go down, 1 stays
        // primary, and 2 cannot take over until both are up.
        if (!anyDown) primary_ = q.id;  // the mouse, or the finger that comes down first
        Pointer& p = Find(q.id);
        switch (q.kind) {
            case Kind::press:
                DoPress(p, q.position);
                break;
            case Kind::move:
                DoMove(p, q.position);
                break;
            case Kind::release:
                DoRelease(p, q.position);
                break;
        }
        if (q.kind == Kind::release && q.id != kMouse) {  // a lifted finger is gone
            Pointer& gone = Find(q.id);
            // An empty hit leaves an empty chain, so everything the finger was over gets its exit
            // event before the pointer is erased.
            Hover(gone, EventFor(gone, {}));
            spareChains_.push_back(std::move(gone.hovered));
            pointers_.erase(pointers_.begin() + (&gone - pointers_.data()));
        }
    }
}

void PointerInput::Poll() {
    pressedThisFrame_ = releasedThisFrame_ = false;
    for (const Queued& q : queue_) {
        // Takes the position from whichever pointer reported last; primary_ and pointers_ are left
        // alone.
        position_ = q.position;
        pressedThisFrame_ = pressedThisFrame_ || q.kind == Kind::press;
        releasedThisFrame_ = releasedThisFrame_ || q.kind == Kind::release;
    }
    queue_.clear();
}

void PointerInput::Hover(Pointer& p, const PointerEvent& e) {
    std::vector<Ref<GameObject>>& before = hoveredBefore_;
    std::vector<Ref<GameObject>>& now = p.hovered;
    // The old chain moves to the scratch vector and the new one is built in the buffer that comes
    // back, so both keep their capacity.
    before.swap(now);
    now.clear();
    for (GameObject* go = e.hit.get(); go;) {
        now.emplace_back(go);
        Transform* parent = go->transform().parent();
        go = parent ? &parent->gameObject() : nullptr;
    }
    auto in = [](const std::vector<Ref<GameObject>>& chain, const Ref<GameObject>& o) {
        return std::find(chain.begin(), chain.end(), o) != chain.end();
    };
    // Exits come before enters, and only differences are sent: moving between two children of one
    // parent exits the first and enters the second, while the parent hears nothing.
    for (const Ref<GameObject>& o : before)
        if (!in(now, o)) Deliver<PointerExitHandler>(o, &PointerExitHandler::OnPointerExit, e, "OnPointerExit");
    for (const Ref<GameObject>& o : now)
        if (!in(before, o)) Deliver<PointerEnterHandler>(o, &PointerEnterHandler::OnPointerEnter, e, "OnPointerEnter");
}

void PointerInput::DoPress(Pointer& p, Vector2 pos) {
    // Released where it was last seen, so the old targets get their release before the new press
    // replaces them.
    if (p.down) DoRelease(p, p.position);  // a press we never heard the end of
    p.position = pos;
    if (p.id == primary_) {
        position_ = pos;
        pressedThisFrame_ = true;
    }
    Ref<GameObject> hit = HitTest(pos);
    p.down = true;
    p.dragging = false;
    p.clickable = true;
    p.pressPosition = p.lastDrag = pos;
    PointerEvent e = EventFor(p, hit);
    Hover(p, e);
    p.pressTarget = Resolve<PointerPressHandler>(hit);
    p.releaseTarget = Resolve<PointerReleaseHandler>(hit);
    p.dragTarget = Resolve<PointerDragHandler>(hit);
    p.clickTarget = Resolve<PointerClickHandler>(hit);
    Deliver<PointerPressHandler>(p.pressTarget, &PointerPressHandler::OnPointerDown, e, "OnPointerDown");
}

void PointerInput::HandOver(int pointerId, GameObject& to) {
    auto it = std::find_if(pointers_.begin(), pointers_.end(), [&](const Pointer& p) { return p.id == pointerId; });
    if (it == pointers_.end() || !it->down) return;
    Pointer& p = *it;
    const Ref<GameObject> target(&to);
    p.pressTarget = Resolve<PointerPressHandler>(target);
    p.releaseTarget = Resolve<PointerReleaseHandler>(target);
    p.dragTarget = Resolve<PointerDragHandler>(target);
    p.clickTarget = {};  // what was pressed is not what is let go
    p.clickable = false;
    p.dragging = false;  // past the threshold already: the next move is the new target's first drag
    p.lastDrag = p.position;
    Deliver<PointerPressHandler>(p.pressTarget, &PointerPressHandler::OnPointerDown, EventFor(p, target),
                                 "OnPointerDown");
}

void PointerInput::DoMove(Pointer& p, Vector2 pos) {
    p.position = pos;
    if (p.id == primary_) position_ = pos;
    PointerEvent e = EventFor(p, HitTest(pos));
    Hover(p, e);
    if (!p.down || !p.dragTarget) return;
    // lastDrag still holds the press position here, so no distance is lost: with a threshold of
    // 10, a press at x = 100 sends nothing at 109, and a move to 112 sends a first drag with delta
    // 12.
    if (!p.dragging && Vector2::Distance(pos, p.pressPosition) < dragThreshold) return;
    e.dragStart = !p.dragging;
    p.dragging = true;
    p.clickable = false;  // the drag took the pointer
    e.delta = pos - p.lastDrag;
    p.lastDrag = pos;
    Deliver<PointerDragHandler>(p.dragTarget, &PointerDragHandler::OnDrag, e, "OnDrag");
}

void PointerInput::DoRelease(Pointer& p, Vector2 pos) {
    if (!p.down) return;
    // A release elsewhere counts as a move first: pressed at y = 0 and let go at y = 30, a drag
    // target gets one drag of 30 and the click is off. Without a drag target the click stays
    // possible.
    if (pos != p.position) DoMove(p, pos);
    if (p.id == primary_) releasedThisFrame_ = true;
    // Cleared before the deliveries, so a handler already sees the pointer as up and HandOver
    // ignores it.
    p.down = false;
    Ref<GameObject> hit = HitTest(pos);
    PointerEvent e = EventFor(p, hit);
    Deliver<PointerReleaseHandler>(p.releaseTarget, &PointerReleaseHandler::OnPointerUp, e, "OnPointerUp");
    if (p.clickable && p.clickTarget && Resolve<PointerClickHandler>(hit) == p.clickTarget)
        Deliver<PointerClickHandler>(p.clickTarget, &PointerClickHandler::OnPointerClick, e, "OnPointerClick");
    p.pressTarget = p.releaseTarget = p.dragTarget = p.clickTarget = {};
}

}  // namespace ts
