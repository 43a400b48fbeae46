/*
 * Turns each co_await into a wait record in the routine's promise, measured on the promise's
 * clock, which must be set before the first step. Every wait asks for a later frame than the
 * current one.
 */
#include "runtime/Routine.h"

#include "runtime/Clock.h"

namespace ts {

void Seconds::await_suspend(Routine::Handle h) const {
    RoutineWait& w = h.promise().wait;
    const Clock& c = *h.promise().clock;
    if (seconds <= 0) {
        w.kind = RoutineWait::Kind::frame;
        w.wakeFrame = c.frameCount() + 1;
    } else {
        w.kind = RoutineWait::Kind::time;
        w.wakeTime = c.time() + seconds;
        w.wakeFrame = c.frameCount() + 1;  // never within the frame that asked
    }
}

void NextFrame::await_suspend(Routine::Handle h) const {
    RoutineWait& w = h.promise().wait;
    w.kind = RoutineWait::Kind::frame;
    w.wakeFrame = h.promise().clock->frameCount() + 1;
}

void Until::await_suspend(Routine::Handle h) {
    RoutineWait& w = h.promise().wait;
    w.kind = RoutineWait::Kind::until;
    w.wakeFrame = h.promise().clock->frameCount() + 1;
    // Moved into the promise, so the wait no longer depends on the awaitable's own copy.
    w.until = std::move(pred);
}

}  // namespace ts
