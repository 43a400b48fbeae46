/*
 * Answers an Animator's questions about the shared controller data: curve values at a given time,
 * and indexes for names. Name lookups are linear and exact, and give -1 when nothing matches.
 */
#include "anim/AnimatorController.h"

#include <algorithm>
#include <cstddef>

namespace ts {

std::initializer_list<std::string_view> AnimatorController::Extensions() {
    // Static: the list must outlive the call.
    static const std::initializer_list<std::string_view> kExtensions = {".controller.json"};
    return kExtensions;
}

void AnimationCurve::Sample(double time, float out[3]) const {
    const size_t keys = times.size();
    // The first key later than `time`; keys before it are behind us.
    size_t hi = size_t(std::upper_bound(times.begin(), times.end(), float(time)) - times.begin());
    // Holds one key: the first before the curve begins, else the last one passed. Of keys with
    // equal times the later wins, which makes a jump.
    if (hi == 0 || hi == keys || step) {
        size_t k = hi == 0 ? 0 : hi - 1;
        std::copy_n(values.begin() + std::ptrdiff_t(k * width), width, out);
        return;
    }
    // Keys at 0 and 2 s with values 10 and 20, asked at 0.5 s: hi is 1, f is 0.25 and the result
    // 12.5.
    size_t lo = hi - 1;
    float span = times[hi] - times[lo];
    float f = span > 0 ? float((time - times[lo]) / span) : 1.f;
    for (size_t i = 0; i < width; ++i) {
        float a = values[lo * width + i], b = values[hi * width + i];
        out[i] = a + (b - a) * f;
    }
}

int AnimatorController::FindTrigger(std::string_view name) const {
    auto it = std::find(triggers.begin(), triggers.end(), name);
    return it == triggers.end() ? -1 : int(it - triggers.begin());
}

int AnimatorController::FindState(std::string_view name) const {
    auto it = std::find_if(states.begin(), states.end(), [&](const AnimatorState& s) { return s.name == name; });
    return it == states.end() ? -1 : int(it - states.begin());
}

const AnimationClip* AnimatorController::ClipOf(int state) const {
    if (state < 0 || size_t(state) >= states.size()) return nullptr;
    int clip = states[size_t(state)].clip;
    return clip < 0 ? nullptr : &clips[size_t(clip)];
}

}  // namespace ts
