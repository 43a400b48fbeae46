#pragma once
#include <cstddef>
#include <vector>

namespace ts {

class Animator;
class Stage;

// The stage's running animators, stepped once a frame in FramePhase::animation, in the order
// they became active. Install also gives the stage's Resources the controller decoder and the
// stage its TriggerLog; every backend calls it before a stage loads.
class Animators {
public:
    explicit Animators(Stage& stage) : stage_(stage) {}
    Animators(const Animators&) = delete;
    Animators& operator=(const Animators&) = delete;

    static Animators& Install(Stage& stage);

    void Tick();
    size_t RunningCount() const;

private:
    friend class Animator;
    void Add(Animator& a);
    void Remove(Animator& a);

    Stage& stage_;
    std::vector<Animator*> running_;  // holes (null) until the end of the tick
    bool holes_ = false;
};

}  // namespace ts
