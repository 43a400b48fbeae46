/*
 * Forwards the fluent tween calls to the stage's Tweener. The makers install a Tweener on first
 * use and return handles, and each handle call looks its node up again by id, so an empty or
 * outdated handle finds nothing and the call has no effect.
 */
#include "tween/Tween.h"

#include "core/Stage.h"
#include "tween/Tweener.h"

namespace ts {

bool TweenHandle::IsActive() const {
    const Tweener::Node* n = tweener_ ? tweener_->Find(id_) : nullptr;
    return n && !n->ended && !n->killed;
}

void TweenHandle::Kill() {
    // Only sets a flag; the Tweener releases the slot later, so a callback can kill a tween while
    // a tick is running.
    if (Tweener::Node* n = tweener_ ? tweener_->Find(id_) : nullptr) n->killed = true;
}

void TweenHandle::SetDelayImpl(float seconds) {
    if (Tweener::Node* n = tweener_ ? tweener_->Find(id_) : nullptr) n->delay = seconds;
}

void TweenHandle::OnCompleteImpl(std::function<void()> done) {
    Tweener::Node* n = tweener_ ? tweener_->Find(id_) : nullptr;
    if (n && !n->ended) n->onComplete = std::move(done);
}

TransformTween& TransformTween::SetEase(Ease ease) {
    if (Tweener::Node* n = tweener_ ? tweener_->Find(id_) : nullptr) n->ease = ease;
    return *this;
}

SequenceTween& SequenceTween::Append(const TweenHandle& tween) {
    // Ids mean something only within one Tweener, so a tween from another stage is ignored.
    if (tweener_ && tween.tweener_ == tweener_) tweener_->Add(id_, tween.id_, false);
    return *this;
}

SequenceTween& SequenceTween::Join(const TweenHandle& tween) {
    if (tweener_ && tween.tweener_ == tweener_) tweener_->Add(id_, tween.id_, true);
    return *this;
}

SequenceTween& SequenceTween::AppendInterval(float seconds) {
    Tweener::Node* n = tweener_ ? tweener_->Find(id_) : nullptr;
    if (n && n->kind == Tweener::Kind::sequence && !n->ended) {
        // A Join after the pause starts with it: after a 0.25 s tween, a 0.5 s interval sets
        // lastAt to 0.25 and duration to 0.75.
        n->lastAt = n->duration;
        n->duration += std::max(seconds, 0.f);
    }
    return *this;
}

SequenceTween& SequenceTween::AppendCallback(std::function<void()> f) {
    if (tweener_) tweener_->AddCallback(id_, std::move(f));
    return *this;
}

TransformTween Tween::Move(Transform& target, Vector3 worldPosition, float seconds) {
    return Tweener::Install(target.stage()).MakeTransformTween(Tweener::Kind::move, target, worldPosition, seconds);
}

TransformTween Tween::LocalMove(Transform& target, Vector3 localPosition, float seconds) {
    return Tweener::Install(target.stage())
        .MakeTransformTween(Tweener::Kind::localMove, target, localPosition, seconds);
}

TransformTween Tween::Scale(Transform& target, Vector3 localScale, float seconds) {
    return Tweener::Install(target.stage()).MakeTransformTween(Tweener::Kind::scale, target, localScale, seconds);
}

SequenceTween Tween::Sequence() {
    Stage* stage = Stage::Current();
    // Without a stage the empty handle lets the whole call chain run without effect.
    return stage ? Sequence(*stage) : SequenceTween();
}

SequenceTween Tween::Sequence(Stage& stage) { return Tweener::Install(stage).MakeSequence(); }

int Tween::Kill(const Transform& target) {
    // Looks the service up without installing it, since a stage without a Tweener has no tweens to
    // kill.
    Tweener* t = target.stage().service<Tweener>();
    return t ? t->Kill(target) : 0;
}

}  // namespace ts
