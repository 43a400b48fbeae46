/*
 * Plays the clips of an animator controller on an object and its children, one state at a time. A
 * step first looks for a transition whose trigger is pending, then shows a state not yet shown,
 * and otherwise moves the clip time on; showing a time poses the targets and then fires the events
 * due. Poses and events run other code, which may stop, rebind or restart this animator, so
 * `entries_` goes up at each restart and is compared before the work goes on. The indices in
 * `state_`, `pending_` and `targets_` belong to the controller in `bound_`.
 */
#include "anim/Animator.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "anim/Animators.h"
#include "anim/TriggerLog.h"
#include "content/AssetField.h"
#include "core/Stage.h"
#include "reflect/Hook.h"
#include "reflect/LoadContext.h"
#include "reflect/NearestName.h"
#include "reflect/TypeBuilder.h"
#include "render/ColorTarget.h"
#include "runtime/Log.h"

namespace ts {
namespace {

// Clip times are sums of frame steps: an event at 1 s fires on the 60th frame, not the 61st.
constexpr double kEps = 1e-5;  // seconds

// The values in `v` are packed, one for each animated axis, unless the width is 1, when v[0] goes
// to all of them. With axes 5 (x and z), width 2 and v = {7, 9}, x becomes 7, z becomes 9 and y
// keeps its base value.
Vector3 Mix(Vector3 base, const AnimationCurve& c, const float v[3]) {
    float* axis[3] = {&base.x, &base.y, &base.z};
    for (int i = 0, k = 0; i < 3; ++i)
        if (c.axes & (1 << i)) *axis[i] = c.width == 1 ? v[0] : v[k++];
    return base;
}

void SetAlpha(const GameObject& go, float alpha) {
    for (const auto& c : go.components())
        if (auto* target = dynamic_cast<ColorTarget*>(c.get())) {
            Color color = target->GetColor();
            color.a = alpha;
            target->SetColor(color);
        }
}

std::string Where(const AnimationClip& clip, const AnimationEvent& e) {
    char at[32];
    std::snprintf(at, sizeof at, "%g", double(e.time));
    return "the event of clip '" + clip.name + "' at " + at + " s";
}

// Each clip event calls an operation of a component on the animator's own object.
void CheckEvents(const Animator& a, LoadContext& ctx, const std::string& where) {
    if (!a.controller) return;
    std::vector<std::string_view> known;
    for (const auto& c : a.gameObject().components())
        c->type().ForEachOp([&](const OpInfo& o) { known.push_back(o.name); });
    for (const AnimationClip& clip : a.controller->clips)
        for (const AnimationEvent& e : clip.events) {
            // The first component that has the operation is taken, as Call does during play, so
            // the argument is checked against the operation that will really run.
            const OpInfo* op = nullptr;
            for (const auto& c : a.gameObject().components())
                if (!op) op = c->type().FindOp(e.op);
            const std::string event = Where(clip, e) + " of '" + a.controller->resourcePath + "'";
            if (!op)
                ctx.Error(where + "/controller", event + " calls '" + e.op + "', which no component of '" +
                                                     DescribeObject(&a.gameObject()) + "' has" +
                                                     SuggestName(e.op, known));
            else if (!std::holds_alternative<std::monostate>(e.arg) && !ArgFits(op->arg, e.arg))
                ctx.Error(where + "/controller", event + ": " + e.op + " takes " + ArgumentPhrase(op->arg));
        }
}

}  // namespace

// A missing animator or controller is passed over without an error here; only a trigger name that
// an existing controller lacks is reported.
void CheckTrigger(const Animator* animator, std::string_view trigger, LoadContext& ctx, const std::string& where) {
    if (!animator || !animator->controller || animator->controller->FindTrigger(trigger) >= 0) return;
    const std::vector<std::string>& triggers = animator->controller->triggers;
    ctx.Error(where, "animation controller '" + animator->controller->resourcePath + "' has no trigger named '" +
                         std::string(trigger) + "'" +
                         SuggestName(trigger, std::vector<std::string_view>(triggers.begin(), triggers.end())));
}

const TypeInfo& Animator::StaticType() {
    static const TypeInfo t =
        TypeBuilder<Animator>("Animator")
            .Field("controller", &Animator::controller)
            .Op("SetTrigger", &Animator::SetTrigger)
            .CheckArg([](const Animator& a, const Value& arg, LoadContext& ctx, const std::string& w) {
                if (const auto* trigger = std::get_if<std::string>(&arg)) CheckTrigger(&a, *trigger, ctx, w);
            })
            .Op("ResetTrigger", &Animator::ResetTrigger)
            .Op("Play", &Animator::Play)
            .Check(CheckEvents)
            .Build();
    return t;
}
const TypeInfo& Animator::type() const { return StaticType(); }
TS_REGISTER_TYPE(Animator)

Animator::~Animator() {
    if (animators_) animators_->Remove(*this);
}

void Animator::OnActivate() {
    running_ = true;
    animators_ = &Animators::Install(stage());
    animators_->Add(*this);
    // Binding clears the pending triggers, so it is done only for a different controller:
    // SetTrigger may have bound this one already and stored a trigger in it.
    if (controller.get() != bound_) Bind();
}

void Animator::OnDeactivate() {
    running_ = false;
    if (animators_) animators_->Remove(*this);
    // Reset here rather than on activation: a sibling's activation hook may fire a trigger
    // before this one's runs, and that trigger must be kept.
    Reset();
}

// Sizes the per-trigger and per-path arrays to the controller, so that its indices fit them.
// Without a controller both are empty and the state is -1.
void Animator::Bind() {
    bound_ = controller.get();
    pending_.resize(bound_ ? bound_->triggers.size() : 0);
    targets_.resize(bound_ ? bound_->paths.size() : 0);
    Reset();
}

void Animator::Reset() {
    std::fill(pending_.begin(), pending_.end(), 0);
    std::fill(targets_.begin(), targets_.end(), Ref<Transform>());
    Restart(bound_ ? bound_->defaultState : -1);
}

// Only rewinds: the pose and the events at time 0 wait for Enter. The count goes up even when the
// state stays the same, so that code in the middle of a pose or an event loop notices a restart
// into its own state.
void Animator::Restart(int state) {
    state_ = state;
    shown_ = finished_ = false;
    time_ = 0;
    nextEvent_ = 0;
    ++entries_;
}

void Animator::SetTrigger(const std::string& trigger) {
    // Recorded before the checks, so the log also holds triggers that an inactive animator
    // ignores.
    TriggerLog::Of(stage()).Record(gameObject(), trigger);
    if (!isActiveAndEnabled() || !controller) return;
    // The controller may have been replaced since the last step, and the index must come from the
    // new one.
    if (controller.get() != bound_) Bind();
    int t = bound_->FindTrigger(trigger);
    if (t >= 0)
        pending_[size_t(t)] = 1;
    else if (WarnOnce('t', trigger))
        Log::Warning("animation controller '" + bound_->resourcePath + "' has no trigger named '" + trigger + "'",
                     this);
}

void Animator::ResetTrigger(const std::string& trigger) {
    if (!bound_) return;
    int t = bound_->FindTrigger(trigger);
    if (t >= 0) pending_[size_t(t)] = 0;
}

// Takes effect at the next step, where a pending trigger may still lead out of the new state
// before it is shown.
void Animator::Play(const std::string& state) {
    if (!isActiveAndEnabled() || !controller) return;
    if (controller.get() != bound_) Bind();
    int s = bound_->FindState(state);
    if (s >= 0)
        Restart(s);
    else if (WarnOnce('s', state))
        Log::Warning("animation controller '" + bound_->resourcePath + "' has no state named '" + state + "'", this);
}

std::string_view Animator::currentState() const {
    return bound_ && state_ >= 0 ? std::string_view(bound_->states[size_t(state_)].name) : std::string_view();
}

bool Animator::IsPending(std::string_view trigger) const {
    int t = bound_ ? bound_->FindTrigger(trigger) : -1;
    return t >= 0 && pending_[size_t(t)];
}

// True the first time a kind and name come up, false afterwards. The kind keeps a missing trigger
// and a missing state of the same name apart, so each gets its own warning.
bool Animator::WarnOnce(char kind, const std::string& name) {
    for (const auto& [k, n] : warned_)
        if (k == kind && n == name) return false;
    warned_.emplace_back(kind, name);
    return true;
}

// Asks whether the work begun at `entry` may go on: the animator still exists, runs, has not been
// restarted and has the same controller. It is static and takes a Ref because the object itself
// may be gone.
bool Animator::StillOn(const Ref<Animator>& self, uint32_t entry) {
    const Animator* a = self.get();
    return a && a->running_ && a->entries_ == entry && a->bound_ == a->controller.get();
}

bool Animator::StillOff(const Ref<Animator>& self, uint32_t entry) {
    const Animator* a = self.get();
    return a && !a->running_ && a->entries_ == entry && a->bound_ == a->controller.get();
}

void Animator::Step(float seconds) {
    // `bound_` is a raw pointer, so this copy keeps the controller and its clips alive until the
    // step ends.
    std::shared_ptr<AnimatorController> keep = controller;  // an event may replace it
    if (keep.get() != bound_) Bind();
    if (!bound_) return;
    // A step that takes a transition or first shows a state spends no time: the clip is shown at 0
    // and `seconds` counts from the next step.
    if (TakeTrigger()) return;
    if (!shown_) {
        Enter(state_);
        return;
    }
    Advance(seconds);
}

bool Animator::TakeTrigger() {
    // The order of the list is the priority, and one transition at most is taken a step. Other
    // triggers stay pending, also those that no transition out of the current state wants yet.
    for (const AnimatorTransition& t : bound_->transitions) {
        if (!pending_[size_t(t.trigger)]) continue;
        if (t.from != AnimatorTransition::kAnyState && t.from != state_) continue;
        // Cleared before entering, so that an event of the new state can set the same trigger
        // again.
        pending_[size_t(t.trigger)] = 0;
        Enter(t.to);
        return true;
    }
    return false;
}

void Animator::Enter(int state) {
    Restart(state);
    // Set before Show, whose hooks may restart the animator and clear it again; set afterwards, it
    // would hide that restart.
    shown_ = true;
    const AnimationClip* clip = bound_->ClipOf(state);
    if (!clip) return;
    for (const AnimationCurve& c : clip->curves) {
        Ref<Transform>& target = targets_[c.target];
        // A target once found is kept across states until the next reset; one missing or destroyed
        // is looked for again at each entry.
        if (target) continue;
        const std::string& path = bound_->paths[c.target];
        target = path.empty() ? &transform() : transform().Find(path);
        if (!target && WarnOnce('p', path))
            Log::Warning(std::string("'")
                             .append(DescribeObject(&gameObject()))
                             .append("' has no child '")
                             .append(path)
                             .append("' to animate"),
                         this);
    }
    Show(*clip, 0);
}

void Animator::Advance(float seconds) {
    if (finished_) return;
    const AnimationClip* clip = bound_->ClipOf(state_);
    if (!clip) {
        EndOfClip();
        return;
    }
    time_ += seconds;
    // A looping clip of length 0 goes the way of a clip that ends, which also keeps the division
    // below from meeting zero.
    if (clip->loop && clip->length > 0) {
        if (time_ >= clip->length - kEps) {
            // The rest of this pass, then the next one from its start.
            if (!FireEvents(*clip, clip->length, nextEvent_, StillOn)) return;
            // In a clip of 1 s, 1.05 leaves 0.05, and 2.3 leaves 0.3 as whole passes come off
            // together. A time of 0.999995 already counts as a full pass, and the maximum turns
            // the tiny negative rest into 0.
            time_ = std::max(0.0, time_ - clip->length * std::floor((time_ + kEps) / clip->length));
            nextEvent_ = 0;
        }
        Show(*clip, time_);
        return;
    }
    bool ended = time_ >= clip->length - kEps;
    if (ended) time_ = clip->length;
    // If the pose or an event changed the state, Show returns false and the end of the old clip
    // must not move the new state on.
    if (Show(*clip, time_) && ended) EndOfClip();
}

bool Animator::Show(const AnimationClip& clip, double upTo) {
    Ref<Animator> self(this);
    const uint32_t entry = entries_;
    // Kept from before the pose, because a deactivation during it sets `nextEvent_` back to 0.
    size_t next = nextEvent_;
    if (Apply(clip) && StillOn(self, entry)) return FireEvents(clip, upTo, nextEvent_, StillOn);
    // Switched off by its own pose alone (its deactivation rewound it once): the events due
    // now still fire, on its inactive components, which would otherwise never hear them.
    if (self && !running_ && entries_ == entry + 1 && bound_ == controller.get())
        FireEvents(clip, upTo, next, StillOff);
    return false;
}

// Enters the next state within the same step, at time 0; with none, the last pose stays until a
// restart.
void Animator::EndOfClip() {
    int next = bound_->states[size_t(state_)].next;
    if (next >= 0)
        Enter(next);
    else
        finished_ = true;
}

bool Animator::Apply(const AnimationClip& clip) {
    Ref<Animator> self(this);
    const uint32_t entry = entries_;
    for (const AnimationCurve& c : clip.curves) {
        Transform* t = targets_[c.target].get();
        if (!t) continue;
        float v[3];
        c.Sample(time_, v);
        switch (c.property) {
            case AnimatedProperty::position:
                t->setLocalPosition(Mix(t->localPosition(), c, v));
                break;
            case AnimatedProperty::scale:
                t->setLocalScale(Mix(t->localScale(), c, v));
                break;
            case AnimatedProperty::rotation: {
                Quaternion q = t->localRotation();
                // Axes 4 is z alone, and x and y of 0 mean the present rotation is about z too, so
                // the angle can be set directly.
                if (c.axes == 4 && q.x == 0 && q.y == 0)  // a turn in the plane: no round trip through Euler angles
                    t->setLocalRotation(Quaternion::AngleAxis(v[0], Vector3::forward()));
                else
                    t->setLocalEulerAngles(Mix(t->localEulerAngles(), c, v));
                break;
            }
            case AnimatedProperty::alpha:
                SetAlpha(t->gameObject(), v[0]);
                break;
            case AnimatedProperty::active:
                // Activation hooks run inside: they may stop this animator or change its state.
                t->gameObject().SetActive(v[0] >= 0.5f);
                // Checked before the next curve, since the hooks may have emptied the targets or
                // unbound the controller this loop reads.
                if (!StillOn(self, entry)) return false;
                break;
        }
    }
    return true;
}

// Relies on the events being in time order, as it stops at the first one later than `upTo`. `next`
// is the member itself while running, and Show's saved copy after a deactivation.
bool Animator::FireEvents(const AnimationClip& clip, double upTo, size_t& next, Held held) {
    Ref<Animator> self(this);
    const uint32_t entry = entries_;
    while (next < clip.events.size() && clip.events[next].time <= upTo + kEps) {
        // The index moves on before the call runs, so a restart inside the event can set it to 0
        // without being overwritten.
        Call(clip.events[next++]);
        if (!held(self, entry)) return false;
    }
    return true;
}

void Animator::Call(const AnimationEvent& event) {
    for (const auto& c : gameObject().components())
        if (c->type().FindOp(event.op)) {
            CallOperation(*c, event.op, event.arg);
            // Only the first component with the operation is called, and the list, which the call
            // may have changed, is not walked any further.
            return;
        }
    if (WarnOnce('o', event.op))
        Log::Warning("no component of '" + DescribeObject(&gameObject()) + "' has an operation named '" + event.op +
                         "' (animation event)",
                     this);
}

}  // namespace ts
