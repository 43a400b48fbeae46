#pragma once
// An animation controller: plain data read from a stage's "*.controller.json" file (the format
// is in docs/animation-format.md), shared by every Animator that names it.
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "content/Asset.h"
#include "reflect/Value.h"

namespace ts {

enum class AnimatedProperty : uint8_t { position, scale, rotation, alpha, active };

// One animated value over time, keyed, linear between keys (or held, for steps).
struct AnimationCurve {
    uint32_t target = 0;  // index into the controller's paths
    AnimatedProperty property = AnimatedProperty::position;
    uint8_t axes = 0;           // bits 1, 2, 4: x, y, z of the local position, scale or Euler angles
    uint8_t width = 1;          // values per key: 1 (one axis, a uniform scale, alpha, active) or one per axis
    bool step = false;          // each key's value holds until the next key
    std::vector<float> times;   // seconds, ascending
    std::vector<float> values;  // `width` per key; degrees for rotations, 0 or 1 for active

    // The value at `time` (seconds) into `out[0..width)`; before the first key the first value,
    // after the last the last.
    void Sample(double time, float out[3]) const;
};

// An operation called by name on the animated object's components when the clip passes `time`.
struct AnimationEvent {
    float time = 0;  // seconds
    std::string op;
    Value arg;
};

struct AnimationClip {
    std::string name;
    float length = 0;  // seconds
    bool loop = false;
    std::vector<AnimationCurve> curves;
    std::vector<AnimationEvent> events;  // by time, ties in file order
};

struct AnimatorState {
    std::string name;
    int clip = -1;  // none: the state ends at once
    int next = -1;  // entered when the clip ends (once-through clips only)
};

struct AnimatorTransition {
    static constexpr int kAnyState = -1;
    int from = kAnyState;
    int to = 0;
    int trigger = 0;
};

class AnimatorController : public Asset {
public:
    static constexpr std::string_view kKind = "animation controller";
    static std::initializer_list<std::string_view> Extensions();

    std::vector<std::string> triggers;
    std::vector<std::string> paths;  // objects animated, relative to the animator's ("" is itself)
    std::vector<AnimationClip> clips;
    std::vector<AnimatorState> states;
    std::vector<AnimatorTransition> transitions;  // tried in file order
    int defaultState = 0;

    int FindTrigger(std::string_view name) const;  // -1 when there is none
    int FindState(std::string_view name) const;
    const AnimationClip* ClipOf(int state) const;
};

}  // namespace ts
