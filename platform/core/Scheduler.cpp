/*
 * Runs coroutines and delayed named calls against one clock. A started routine takes its first
 * step at once inside Start, and later steps come from Tick, which resumes those whose wait is
 * over and then makes the delayed calls that have come due. Owners are kept as handles and
 * resolved at each use, so a component may go while its work is pending. A finished slot is only
 * marked with id 0 and erased later by Compact, because Tick and Resume hold indexes into the list
 * while content code runs.
 */
#include "core/Scheduler.h"

#include <algorithm>

#include "core/Component.h"
#include "reflect/TypeInfo.h"
#include "runtime/Clock.h"
#include "runtime/Guard.h"

namespace ts {
namespace {
// Frame times are sums of frame steps; a wait that lands on a frame boundary must not slip
// to the next frame by a rounding error.
constexpr double kTimeEpsilon = 1e-6;
}  // namespace

// Suspended routines are destroyed without being resumed; finished slots already hold an empty
// handle.
Scheduler::~Scheduler() {
    for (Slot& s : slots_)
        if (s.handle) s.handle.destroy();
}

// An empty routine yields a zero id, which Stop and IsRunning treat as no routine.
RoutineId Scheduler::Start(Component& owner, Routine routine) {
    Routine::Handle h = routine.Release();
    if (!h) return {};
    h.promise().clock = &clock_;
    slots_.push_back(Slot{h, owner.handle(), nextId_++});
    // Taken before the first step: that step may add slots behind this one, or end the routine and
    // zero the slot's id.
    RoutineId id{slots_.back().id};
    Resume(slots_.size() - 1);
    return id;
}

void Scheduler::Resume(size_t index) {
    Routine::Handle h = slots_[index].handle;
    Component* owner = static_cast<Component*>(Object::Resolve(slots_[index].owner));
    slots_[index].executing = true;
    h.resume();
    // Resuming may start routines and grow slots_: index again, never hold a reference.
    slots_[index].executing = false;
    // Tested before done(), since a routine that threw has also ended and its error would
    // otherwise go unreported.
    if (auto error = h.promise().error) {
        ReportCallbackFailure(error, owner, owner ? owner->type().name + " routine" : "routine");
        Finish(index);
    } else if (h.done() || slots_[index].stopRequested) {
        Finish(index);
    }
}

// Destroys the coroutine frame, so the routine must be suspended or ended, never executing.
void Scheduler::Finish(size_t index) {
    Slot& s = slots_[index];
    if (s.handle) s.handle.destroy();
    s.handle = {};
    s.id = 0;
    needsCompact_ = true;
}

void Scheduler::Stop(RoutineId id) {
    if (!id) return;
    for (size_t i = 0; i < slots_.size(); ++i) {
        if (slots_[i].id != id.value) continue;
        // A routine that stops itself runs on to its next suspension, then ends.
        if (slots_[i].executing)
            slots_[i].stopRequested = true;
        else
            Finish(i);
        return;
    }
}

void Scheduler::StopAll(const Component& owner) {
    Handle h = owner.handle();
    for (size_t i = 0; i < slots_.size(); ++i) {
        // A finished slot keeps its owner until compaction, so the id has to be tested too.
        if (slots_[i].id == 0 || !(slots_[i].owner == h)) continue;
        if (slots_[i].executing)
            slots_[i].stopRequested = true;
        else
            Finish(i);
    }
}

// False as soon as a routine has asked to stop itself, although RunningCount includes it until its
// next suspension.
bool Scheduler::IsRunning(RoutineId id) const {
    if (!id) return false;
    return std::any_of(slots_.begin(), slots_.end(),
                       [&](const Slot& s) { return s.id == id.value && !s.stopRequested; });
}

size_t Scheduler::RunningCount() const {
    return size_t(std::count_if(slots_.begin(), slots_.end(), [](const Slot& s) { return s.id != 0; }));
}

std::vector<std::string> Scheduler::RunningOwnerTypes() const {
    std::vector<std::string> types;
    for (const Slot& s : slots_)
        if (s.id != 0)
            if (const Component* owner = static_cast<const Component*>(Object::Resolve(s.owner)))
                types.push_back(owner->type().name);
    // unique drops only adjacent repeats, hence the sort first.
    std::sort(types.begin(), types.end());
    types.erase(std::unique(types.begin(), types.end()), types.end());
    return types;
}

bool Scheduler::Due(const RoutineWait& w) const {
    // The frame bound holds for every kind of wait, so an until condition is not even evaluated
    // before its wake frame.
    if (clock_.frameCount() < w.wakeFrame) return false;
    switch (w.kind) {
        case RoutineWait::Kind::frame: return true;
        // With a wake time of 0.5, a clock at 0.4999999 is already due.
        case RoutineWait::Kind::time: return clock_.time() + kTimeEpsilon >= w.wakeTime;
        case RoutineWait::Kind::until: return w.until();
    }
    return false;
}

void Scheduler::Clear() {
    for (size_t i = 0; i < slots_.size(); ++i)
        if (slots_[i].id) Finish(i);
    Compact();
    pending_.clear();
}

void Scheduler::Compact() {
    if (!needsCompact_) return;
    std::erase_if(slots_, [](const Slot& s) { return s.id == 0; });
    needsCompact_ = false;
}

void Scheduler::Invoke(Component& owner, std::string op, double delaySeconds) {
    // A negative delay counts as zero. The call still waits for Tick, and the sequence number
    // keeps calls due at the same time in the order they were made.
    pending_.push_back(Pending{owner.handle(), std::move(op), clock_.time() + std::max(0.0, delaySeconds), nextSeq_++});
}

void Scheduler::CancelInvoke(const Component& owner, std::string_view op) {
    Handle h = owner.handle();
    std::erase_if(pending_, [&](const Pending& p) { return p.owner == h && p.op == op; });
}

void Scheduler::CancelAllInvokes(const Component& owner) {
    Handle h = owner.handle();
    std::erase_if(pending_, [&](const Pending& p) { return p.owner == h; });
}

bool Scheduler::IsInvoking(const Component& owner, std::string_view op) const {
    Handle h = owner.handle();
    return std::any_of(pending_.begin(), pending_.end(), [&](const Pending& p) { return p.owner == h && p.op == op; });
}

void Scheduler::Tick() {
    const size_t count = slots_.size();  // routines started during this pass wait for the next frame
    for (size_t i = 0; i < count; ++i) {
        if (slots_[i].id == 0) continue;
        bool due = false;
        Component* owner = static_cast<Component*>(Object::Resolve(slots_[i].owner));
        // A throwing wait condition ends its routine like a throwing step.
        if (!Guarded(owner, "routine wait condition", [&] { due = Due(slots_[i].handle.promise().wait); })) {
            Finish(i);
            continue;
        }
        if (due) Resume(i);
    }
    // Only here, after the pass, can slots move without upsetting its indexes.
    Compact();

    if (pending_.empty()) return;
    // Calls made due by a delayed call run on a later frame, never within this pass.
    duePending_.clear();
    const double now = clock_.time() + kTimeEpsilon;
    for (auto it = pending_.begin(); it != pending_.end();) {
        if (it->due <= now) {
            // Moved to a list of their own because the operations run below may add to or cancel
            // from pending_.
            duePending_.push_back(std::move(*it));
            it = pending_.erase(it);
        } else {
            ++it;
        }
    }
    // Calls due at 1.0 (seq 4), 0.5 (seq 7) and 1.0 (seq 2) run as 7, 2, 4.
    std::stable_sort(duePending_.begin(), duePending_.end(),
                     [](const Pending& a, const Pending& b) { return a.due < b.due || (a.due == b.due && a.seq < b.seq); });
    for (Pending& p : duePending_) {
        // Resolved just before its call, as an earlier call in this pass may have destroyed the
        // owner.
        auto* owner = static_cast<Component*>(Object::Resolve(p.owner));
        if (!owner) continue;
        CallOperation(*owner, p.op, {});
    }
}

}  // namespace ts
