#pragma once
#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <utility>

namespace ts {

class Clock;

// What a suspended routine waits for; written by the awaitables below, read by the scheduler.
struct RoutineWait {
    enum class Kind { frame, time, until } kind = Kind::frame;
    double wakeTime = 0;    // seconds of scaled game time (kind::time)
    int64_t wakeFrame = 0;  // frame count (kind::frame)
    std::function<bool()> until;
};

// A timed sequence written as a C++20 coroutine. It does nothing until handed to
// Component::StartRoutine, which runs its first step at once.
class Routine {
public:
    struct promise_type {
        const Clock* clock = nullptr;  // set by whoever runs the routine, before its first step
        RoutineWait wait;
        std::exception_ptr error;

        Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { error = std::current_exception(); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    Routine(Routine&& o) noexcept : h_(std::exchange(o.h_, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            if (h_) h_.destroy();
            h_ = std::exchange(o.h_, {});
        }
        return *this;
    }
    ~Routine() {
        if (h_) h_.destroy();
    }

    Handle Release() { return std::exchange(h_, {}); }

private:
    explicit Routine(Handle h) : h_(h) {}
    Handle h_;
};

// Identifies one started routine so that it can be stopped. Empty when nothing was started.
struct RoutineId {
    uint64_t value = 0;
    explicit operator bool() const { return value != 0; }
    bool operator==(const RoutineId&) const = default;
};

// co_await Seconds(t): resume on the first frame whose game time is at least t seconds
// later; t <= 0 resumes on the next frame.
struct Seconds {
    explicit Seconds(double s) : seconds(s) {}
    double seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const;
    void await_resume() const noexcept {}
};

// co_await NextFrame(): resume on the next frame.
struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const;
    void await_resume() const noexcept {}
};

// co_await Until(pred): resume on the first later frame on which pred() is true.
// GCC 12 destroys the temporaries of a co_await expression twice: give Until a predicate
// whose captures are trivially destructible (references, pointers, numbers), or loop on
// `co_await NextFrame()` instead.
struct Until {
    explicit Until(std::function<bool()> p) : pred(std::move(p)) {}
    std::function<bool()> pred;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h);
    void await_resume() const noexcept {}
};

}  // namespace ts
