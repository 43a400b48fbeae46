/*
 * Runs a stage's tweens from a table of reusable nodes, named by index and generation. Make queues
 * each new id in running_; Tick walks that queue in creation order, and Advance moves a transform
 * or descends into a sequence's children. Ending and killing only set flags. Compact, which Tick
 * calls after its loop, returns the slots, so ids stay valid while the tick's callbacks run.
 */
#include "tween/Tweener.h"

#include <algorithm>

#include "core/Stage.h"
#include "runtime/Guard.h"
#include "runtime/Log.h"

namespace ts {
namespace {

// Frame times are sums of 1/60 s steps: a tween of 0.25 s ends on its 15th tick, not the 16th.
constexpr double kEps = 1e-6;  // seconds

}  // namespace

Tweener& Tweener::Install(Stage& stage) {
    // Returning the existing one keeps the phase and unload hooks from being registered twice.
    if (Tweener* existing = stage.service<Tweener>()) return *existing;
    Tweener& t = stage.SetService(std::make_unique<Tweener>(stage.clock()));
    stage.OnPhase(FramePhase::tweens, [&t] { t.Tick(); });
    stage.OnUnload([&t] { t.Clear(); });
    return t;
}

TweenId Tweener::Make(Kind kind) {
    uint32_t index;
    if (!free_.empty()) {
        index = free_.back();
        free_.pop_back();
    } else {
        index = uint32_t(nodes_.size());
        // Generations start at 1 because 0 marks an id that names no tween.
        nodes_.emplace_back().generation = 1;
    }
    Node& n = nodes_[index];
    n.live = true;
    n.ended = n.killed = n.nested = n.started = false;
    n.kind = kind;
    n.ease = defaultEase;
    n.delay = n.duration = n.lastAt = 0;
    n.madeAt = clock_.time();
    TweenId id{index, n.generation};
    running_.push_back(id);
    return id;
}

TransformTween Tweener::MakeTransformTween(Kind kind, Transform& target, Vector3 to, float seconds) {
    TweenId id = Make(kind);
    Node& n = nodes_[id.index];
    n.target = &target;
    n.to = to;
    n.duration = seconds;
    return TransformTween(this, id);
}

Tweener::Node* Tweener::Find(TweenId id) {
    if (id.generation == 0 || id.index >= nodes_.size()) return nullptr;
    Node& n = nodes_[id.index];
    // A reused slot has a newer generation, so an old id does not reach the new tween.
    return n.live && n.generation == id.generation ? &n : nullptr;
}

const Tweener::Node* Tweener::Find(TweenId id) const { return const_cast<Tweener*>(this)->Find(id); }

size_t Tweener::RunningCount() const {
    return size_t(std::count_if(running_.begin(), running_.end(), [&](TweenId id) {
        const Node* n = Find(id);
        return n && !n->nested && !n->ended && !n->killed;
    }));
}

void Tweener::Add(TweenId sequence, TweenId child, bool join) {
    Node* s = Find(sequence);
    Node* c = Find(child);
    if (!s || !c || s->ended || s->killed || c->ended || c->killed) return;
    if (s->kind != Kind::sequence || s->nested || c->nested || c->started || s == c) {
        Log::Warning("a tween joins a sequence once, before it starts, and only a sequence that is in no other");
        return;
    }
    // With lastAt 0.25 and duration 0.5, joining a tween of delay 0.1 and duration 0.3 places it
    // at 0.25 and stretches the sequence to 0.65; appending it would place it at 0.5.
    float at = join ? s->lastAt : s->duration;
    // From here on the sequence drives the child: Tick skips it, and its own madeAt no longer
    // counts.
    c->nested = true;
    s->items.push_back(Item{at, child, {}, false});
    s->lastAt = at;
    s->duration = std::max(s->duration, at + c->delay + std::max(c->duration, 0.f));
}

void Tweener::AddCallback(TweenId sequence, std::function<void()> f) {
    Node* s = Find(sequence);
    if (!s || s->kind != Kind::sequence || s->ended || s->killed) return;
    // A callback takes no time, so duration stays as it is; the empty child id is what marks the
    // item as a callback.
    s->items.push_back(Item{s->duration, {}, std::move(f), false});
    s->lastAt = s->duration;
}

int Tweener::Kill(const Transform& target) {
    int killed = 0;
    for (Node& n : nodes_)
        if (n.live && !n.ended && !n.killed && n.target.get() == &target) {
            n.killed = true;
            ++killed;
        }
    return killed;
}

Vector3 Tweener::Read(Kind kind, const Transform& t) {
    switch (kind) {
        case Kind::move:
            return t.position();
        case Kind::localMove:
            return t.localPosition();
        case Kind::scale:
            return t.localScale();
        case Kind::sequence:
            break;
    }
    return {};
}

void Tweener::Write(Kind kind, Transform& t, Vector3 v) {
    switch (kind) {
        case Kind::move:
            t.setPosition(v);
            return;
        case Kind::localMove:
            t.setLocalPosition(v);
            return;
        case Kind::scale:
            t.setLocalScale(v);
            return;
        case Kind::sequence:
            return;
    }
}

void Tweener::Tick() {
    const double now = clock_.time();
    const size_t count = running_.size();  // tweens made by the callbacks below start next tick
    for (size_t k = 0; k < count; ++k) {
        TweenId id = running_[k];
        Node* n = Find(id);
        if (!n || n->nested || n->ended) continue;
        Result r = Advance(id.index, now - n->madeAt);
        if (r == Result::running) continue;
        // Set before the completion callback, so the handle already reads as inactive there. The
        // node is indexed again because callbacks inside Advance may have added nodes.
        nodes_[id.index].ended = true;
        if (r == Result::completed) CallBack(id.index);
    }
    Compact();
}

// t counts from the tween's creation, or from its place on the timeline when it is inside a
// sequence.
Tweener::Result Tweener::Advance(uint32_t index, double t) {
    Node& n = nodes_[index];
    if (n.killed) return Result::killed;
    Transform* target = n.target.get();
    if (n.kind != Kind::sequence && !target) return Result::killed;
    double local = t - n.delay;
    if (local < -kEps) return Result::running;
    local = std::max(local, 0.0);
    if (n.kind == Kind::sequence) return AdvanceSequence(index, local);
    if (!n.started) {
        n.started = true;
        // Read only once the delay is over, so changes made to the transform in the meantime
        // become part of the start value.
        n.from = Read(n.kind, *target);
    }
    bool done = local >= n.duration - kEps;
    // The last step writes the exact target and skips the division, which a duration of 0 could
    // not take. Before that, 0.1 s into a 0.25 s outQuad tween, progress 0.4 covers 0.64 of the
    // way.
    Write(n.kind, *target, done ? n.to : Vector3::Lerp(n.from, n.to, Evaluate(n.ease, float(local / n.duration))));
    return done ? Result::completed : Result::running;
}

Tweener::Result Tweener::AdvanceSequence(uint32_t index, double local) {
    nodes_[index].started = true;
    bool pending = false;
    // Callbacks may add to this sequence: index the timeline afresh after each.
    for (size_t k = 0; k < nodes_[index].items.size(); ++k) {
        Item& item = nodes_[index].items[k];
        if (item.done) continue;
        if (local < item.at - kEps) {
            pending = true;
            continue;
        }
        if (item.child.generation == 0) {
            // Marked and moved out before the call, because the callback may add items and leave
            // this reference dangling.
            item.done = true;
            std::function<void()> f = std::move(item.callback);
            Guarded(nullptr, "tween sequence callback", f);
        } else {
            TweenId child = item.child;
            Result r = Advance(child.index, local - item.at);
            // One killed child, or one whose transform is gone, ends the whole sequence without
            // its completion callback.
            if (r == Result::killed) return Result::killed;
            if (r == Result::running) {
                pending = true;
                continue;
            }
            nodes_[index].items[k].done = true;
            nodes_[child.index].ended = true;
            CallBack(child.index);
        }
        // The callback just run may have killed this sequence; later items must not run then.
        if (nodes_[index].killed) return Result::killed;
    }
    // The duration test keeps a trailing interval alive after the last item is done.
    return !pending && local >= nodes_[index].duration - kEps ? Result::completed : Result::running;
}

void Tweener::CallBack(uint32_t index) {
    // Moved out: the callback may give this tween a new one, or make tweens of its own.
    std::function<void()> f = std::move(nodes_[index].onComplete);
    nodes_[index].onComplete = nullptr;
    if (f) Guarded(nodes_[index].target.get(), "tween completion", f);
}

void Tweener::Release(uint32_t index) {
    Node& n = nodes_[index];
    for (const Item& item : n.items)
        if (Find(item.child)) Release(item.child.index);
    n.live = false;
    // Outdates every id given out for this slot; on overflow it skips 0, which Find rejects.
    if (++n.generation == 0) n.generation = 1;
    n.target = nullptr;
    n.onComplete = nullptr;
    n.items.clear();  // keeps its capacity for the next sequence in this slot
    free_.push_back(index);
}

// Drops all tweens at once without calling back; nested ones are released through their sequences.
void Tweener::Clear() {
    for (Node& n : nodes_)
        if (n.live) n.killed = true;
    Compact();
}

void Tweener::Compact() {
    size_t out = 0;
    for (size_t k = 0; k < running_.size(); ++k) {
        TweenId id = running_[k];
        Node* n = Find(id);
        // A nested tween leaves the queue here but keeps its slot, which goes back when its
        // sequence is released.
        if (!n || n->nested) continue;
        if (n->ended || n->killed) {
            Release(id.index);
            continue;
        }
        // Shifting the survivors down keeps creation order, and with it the order of callbacks.
        running_[out++] = id;
    }
    running_.resize(out);
}

}  // namespace ts
