#pragma once
#include "runtime/Clock.h"
#include "runtime/Routine.h"

namespace ts {

// A clock that starts with a timed sequence that follows a timeline. Each wait names the time
// on the timeline it wakes at, so that rounding to whole frames never adds up from one wait to
// the next:
//
//   SequenceClock t(stage().clock());
//   co_await t.At(1.0);             // the first frame at least 1 s after the start
//   co_await t.At(t.now() + 0.4);   // 1.4 s after the start, not 0.4 s after that frame
//
// A time already past when the wait begins wakes on the next frame, and the timeline goes on
// from that frame.
class SequenceClock {
public:
    explicit SequenceClock(const Clock& clock) : clock_(clock), start_(clock.time()) {}

    double elapsed() const { return clock_.time() - start_; }  // seconds since the start
    // Where the timeline stands after the last wait: its time, or for one already past, the
    // moment it woke.
    double now() const { return now_; }

    class Wait {
    public:
        bool await_ready() const noexcept { return false; }
        void await_suspend(Routine::Handle h) {
            past_ = target_ < c_.elapsed() - kSameMoment;
            Seconds(target_ - c_.elapsed()).await_suspend(h);
        }
        void await_resume() const noexcept { c_.now_ = past_ ? c_.elapsed() : target_; }

    private:
        friend class SequenceClock;
        Wait(SequenceClock& c, double target) : c_(c), target_(target) {}
        SequenceClock& c_;
        double target_;
        bool past_ = false;
    };
    Wait At(double target) { return Wait(*this, target); }

private:
    // Frame times are sums of frame steps: a time this close to now is now.
    static constexpr double kSameMoment = 1e-6;

    const Clock& clock_;
    double start_;
    double now_ = 0;
};

}  // namespace ts
