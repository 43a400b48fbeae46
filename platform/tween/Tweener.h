#pragma once
#include <deque>
#include <functional>
#include <vector>

#include "math/Vector.h"
#include "runtime/Ref.h"
#include "tween/Tween.h"

namespace ts {

class Clock;
class Stage;

// The stage's tweens, advanced once a frame in FramePhase::tweens. Tweens live in a pool that
// only grows: once the number running stops growing, a frame allocates nothing.
class Tweener {
public:
    explicit Tweener(const Clock& clock) : clock_(clock) {}
    Tweener(const Tweener&) = delete;
    Tweener& operator=(const Tweener&) = delete;

    // The stage's tweener, made and hooked into the frame on first use.
    static Tweener& Install(Stage& stage);

    // The ease of tweens made from now on that are not given one.
    Ease defaultEase = Ease::outQuad;

    // Tweens and sequences that have not ended, not counting those inside sequences.
    size_t RunningCount() const;

    // Frame step: advances every tween made before this call, then calls back those that ended.
    void Tick();
    // Kills every tween without calling back: the scene they belong to is gone (a callback may
    // hold a component of it). Not from inside a callback.
    void Clear();

private:
    friend class TweenHandle;
    friend class TransformTween;
    friend class SequenceTween;
    friend struct Tween;

    enum class Kind : uint8_t { move, localMove, scale, sequence };
    enum class Result : uint8_t { running, completed, killed };

    struct Item {
        float at = 0;  // seconds from the sequence's start (after its delay)
        TweenId child;
        std::function<void()> callback;  // when there is no child
        bool done = false;
    };
    struct Node {
        uint32_t generation = 0;
        bool live = false;   // taken from the pool
        bool ended = false;  // completed or killed; given back at the end of the tick
        bool killed = false;
        bool nested = false;   // advanced by its sequence, not by the tick
        bool started = false;  // past its delay: the start value is taken
        Kind kind = Kind::move;
        Ease ease = Ease::outQuad;
        float delay = 0, duration = 0;  // seconds; a sequence's duration is its timeline's length
        double madeAt = 0;              // game time
        Ref<Transform> target;
        Vector3 from, to;
        std::function<void()> onComplete;
        std::vector<Item> items;  // a sequence's timeline, in the order added
        float lastAt = 0;         // where the last item added starts, for Join
    };

    TweenId Make(Kind kind);
    TransformTween MakeTransformTween(Kind kind, Transform& target, Vector3 to, float seconds);
    SequenceTween MakeSequence() { return SequenceTween(this, Make(Kind::sequence)); }
    Node* Find(TweenId id);
    const Node* Find(TweenId id) const;
    void Add(TweenId sequence, TweenId child, bool join);
    void AddCallback(TweenId sequence, std::function<void()> f);
    int Kill(const Transform& target);
    static Vector3 Read(Kind kind, const Transform& t);
    static void Write(Kind kind, Transform& t, Vector3 v);
    Result Advance(uint32_t index, double t);
    Result AdvanceSequence(uint32_t index, double local);
    void CallBack(uint32_t index);
    void Release(uint32_t index);
    void Compact();

    const Clock& clock_;
    std::deque<Node> nodes_;  // a deque: a node stays put while callbacks make more
    std::vector<uint32_t> free_;
    std::vector<TweenId> running_;  // top-level tweens in the order they were made
};

}  // namespace ts
