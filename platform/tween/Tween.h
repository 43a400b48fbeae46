#pragma once
// Tweens of transforms, read the way component code uses them:
//
//   Tween::LocalMove(transform(), {0, 6.57f, 0}, 0.25f);
//   Tween::Scale(transform(), {0.92f, 0.92f, 0.92f}, 0.25f).OnComplete([this] { haveTouch = true; });
//   Tween::Sequence().Append(Tween::Move(wand, target, 0.25f)).AppendInterval(0.5f).AppendCallback([] {...});
//
// Rules, in seconds of scaled game time:
// - A tween lasts its delay plus its duration, counted from the moment it is made; it takes its
//   start value when its delay is over. The first tween tick after it is made is its first.
// - A duration of 0 or less ends at the target value on that first tick, and calls back.
// - A tween whose transform is destroyed, or that is killed, ends without calling back, and so
//   does a sequence holding it.
// - Several tweens on one transform run side by side; those ending on one tick call back in
//   the order they were made.
// - Every tween eases with the stage's Tweener::defaultEase (quadratic ease-out) unless told.
#include <cstdint>
#include <functional>

#include "math/Vector.h"
#include "tween/Ease.h"

namespace ts {

class Stage;
class Transform;
class Tweener;

struct TweenId {
    uint32_t index = 0;
    uint32_t generation = 0;  // 0 is never a live tween's
};

// A small value naming one tween. Once the tween has ended, every call on it does nothing.
class TweenHandle {
public:
    TweenHandle() = default;
    bool IsActive() const;  // made and neither ended nor killed
    void Kill();            // ends it without calling back

protected:
    TweenHandle(Tweener* tweener, TweenId id) : tweener_(tweener), id_(id) {}
    void SetDelayImpl(float seconds);
    void OnCompleteImpl(std::function<void()> done);

    Tweener* tweener_ = nullptr;
    TweenId id_;
    friend class Tweener;
    friend class SequenceTween;
};

template <class Self>
class FluentTween : public TweenHandle {
public:
    // Waits this long before starting. Set it before appending the tween to a sequence.
    Self& SetDelay(float seconds) {
        SetDelayImpl(seconds);
        return static_cast<Self&>(*this);
    }
    // Called once, on the tween tick it ends on; not when killed or when its target is gone.
    Self& OnComplete(std::function<void()> done) {
        OnCompleteImpl(std::move(done));
        return static_cast<Self&>(*this);
    }

protected:
    FluentTween() = default;
    FluentTween(Tweener* tweener, TweenId id) : TweenHandle(tweener, id) {}
};

// A move, local move or scale of one transform.
class TransformTween : public FluentTween<TransformTween> {
public:
    TransformTween() = default;
    TransformTween& SetEase(Ease ease);

private:
    TransformTween(Tweener* tweener, TweenId id) : FluentTween(tweener, id) {}
    friend class Tweener;
};

// A timeline of tweens, pauses and callbacks. Only a tween that has not started and belongs to
// no sequence can be added, and only to a sequence that is not itself inside another.
class SequenceTween : public FluentTween<SequenceTween> {
public:
    SequenceTween() = default;
    SequenceTween& Append(const TweenHandle& tween);  // after everything so far
    SequenceTween& Join(const TweenHandle& tween);    // with the last thing added
    SequenceTween& AppendInterval(float seconds);     // a pause
    SequenceTween& AppendCallback(std::function<void()> f);

private:
    SequenceTween(Tweener* tweener, TweenId id) : FluentTween(tweener, id) {}
    friend class Tweener;
};

struct Tween {
    static TransformTween Move(Transform& target, Vector3 worldPosition, float seconds);
    static TransformTween LocalMove(Transform& target, Vector3 localPosition, float seconds);
    static TransformTween Scale(Transform& target, Vector3 localScale, float seconds);
    // An empty sequence on the current stage, or on `stage`.
    static SequenceTween Sequence();
    static SequenceTween Sequence(Stage& stage);
    // Kills every tween of `target`, and every sequence holding one; returns how many tweens.
    static int Kill(const Transform& target);
};

}  // namespace ts
