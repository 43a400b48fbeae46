#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "anim/AnimatorController.h"
#include "core/Component.h"
#include "core/Transform.h"
#include "runtime/Ref.h"

namespace ts {

class Animators;
class LoadContext;

// Plays an animation controller on its object: one state at a time, each playing its clip,
// moved on by named triggers and by the end of a clip. Stepped once a frame in
// FramePhase::animation, on scaled game time. Each step does one of three things:
//   1. take a pending trigger that a transition of the current state (or of any state) is
//      waiting for: enter that state, showing its clip's first pose and firing its events at 0;
//   2. show the state the controller (re)started in or was told to Play;
//   3. advance the clip: write its pose, fire each event the clip time has passed, exactly once
//      per pass, even when that pose switched the object off (else it would never hear them);
//      at the end of a once-through clip enter the state's next state, if it has one, or hold
//      the last pose (and stop writing it, so code may move the object afterwards).
// A trigger stays pending until a transition takes it, ResetTrigger clears it, or the
// controller restarts: in its default state, each time its object becomes active again.
class Animator : public Component {
public:
    const TypeInfo& type() const override;
    static const TypeInfo& StaticType();

    std::shared_ptr<AnimatorController> controller;  // design time: resource path of the controller

    // Recorded on the stage's TriggerLog, always. Ignored while the object is inactive (it
    // restarts when activated), and without a controller; a name the controller does not
    // declare is warned about once.
    void SetTrigger(const std::string& trigger);
    void ResetTrigger(const std::string& trigger);
    // Enters `state` at its start on the next step.
    void Play(const std::string& state);
    // Back to the default state with no trigger pending, as when its object is activated again:
    // an interrupted clip fires none of its later events.
    void Rewind() { Reset(); }

    // The state shown, or about to be shown on the next step; "" without a controller.
    std::string_view currentState() const;
    double stateTime() const { return time_; }  // seconds into the current state's clip
    bool IsPending(std::string_view trigger) const;

    ~Animator() override;

protected:
    void OnActivate() override;
    void OnDeactivate() override;

private:
    friend class Animators;
    void Step(float seconds);
    void Bind();
    void Reset();
    void Restart(int state);
    bool TakeTrigger();
    void Enter(int state);
    void Advance(float seconds);
    void EndOfClip();
    // Each returns false when what it called stopped this animator or changed its state.
    bool Apply(const AnimationClip& clip);
    // The pose at the clip's time, then the events up to `upTo`.
    bool Show(const AnimationClip& clip, double upTo);
    // Calls the events from `next` up to `upTo` while `held` holds after each.
    using Held = bool (*)(const Ref<Animator>& self, uint32_t entry);
    bool FireEvents(const AnimationClip& clip, double upTo, size_t& next, Held held);
    static bool StillOn(const Ref<Animator>& self, uint32_t entry);
    // Switched off and not since restarted, replaced or removed.
    static bool StillOff(const Ref<Animator>& self, uint32_t entry);
    void Call(const AnimationEvent& event);
    // Kinds: 't'rigger, 's'tate, 'p'ath, 'o'peration.
    bool WarnOnce(char kind, const std::string& name);

    const AnimatorController* bound_ = nullptr;  // the controller the vectors below are sized for
    int state_ = -1;
    bool shown_ = false;     // the state's first pose is out
    bool finished_ = false;  // a once-through clip ended with nowhere to go
    double time_ = 0;        // seconds
    size_t nextEvent_ = 0;
    uint32_t entries_ = 0;                 // counts state entries: an event that changes the state ends the step
    std::vector<uint8_t> pending_;         // per trigger
    std::vector<Ref<Transform>> targets_;  // per path, found when a state needs them
    std::vector<std::pair<char, std::string>> warned_;
    bool running_ = false;  // active and switched on
    Animators* animators_ = nullptr;
    size_t slot_ = size_t(-1);
};

// For a stage file's checks at load: an error at `where` when the controller of `animator` has
// no `trigger` (nothing when there is no animator or controller to hold it to).
void CheckTrigger(const Animator* animator, std::string_view trigger, LoadContext& ctx, const std::string& where);

// A check for TypeBuilder::Check: the animator that `member` (the stage file's `field`) names,
// when it is set, declares each of `triggers`, the ones its component fires by name.
template <class T>
auto FiresTriggers(Ref<Animator> T::*member, std::string field, std::vector<std::string> triggers) {
    return [=](const T& c, LoadContext& ctx, const std::string& where) {
        for (const std::string& t : triggers) CheckTrigger((c.*member).get(), t, ctx, where + "/" + field);
    };
}

}  // namespace ts
