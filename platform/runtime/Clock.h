#pragma once
#include <cstdint>

namespace ts {

// The stage's time. Game time is scaled by timeScale (0 freezes it); unscaled time is not.
// Every frame advances both before anything of the frame runs.
class Clock {
public:
    double time() const { return time_; }
    double unscaledTime() const { return unscaledTime_; }
    float deltaTime() const { return deltaTime_; }
    float unscaledDeltaTime() const { return unscaledDeltaTime_; }
    float timeScale() const { return timeScale_; }
    void setTimeScale(float s) { timeScale_ = s < 0 ? 0 : s; }
    int64_t frameCount() const { return frameCount_; }

    void Advance(double unscaledSeconds) {
        unscaledDeltaTime_ = float(unscaledSeconds);
        deltaTime_ = float(unscaledSeconds * timeScale_);
        unscaledTime_ += unscaledSeconds;
        time_ += unscaledSeconds * timeScale_;
        ++frameCount_;
    }

private:
    double time_ = 0, unscaledTime_ = 0;
    float deltaTime_ = 0, unscaledDeltaTime_ = 0, timeScale_ = 1;
    int64_t frameCount_ = 0;
};

}  // namespace ts
