#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "runtime/Object.h"
#include "runtime/Routine.h"

namespace ts {

class Component;
class Clock;

// Runs the routines and delayed calls of one stage. Owned by the stage; components reach it
// through Component::StartRoutine and Component::Invoke.
class Scheduler {
public:
    explicit Scheduler(const Clock& clock) : clock_(clock) {}
    ~Scheduler();
    Scheduler(const Scheduler&) = delete;
    Scheduler& operator=(const Scheduler&) = delete;

    RoutineId Start(Component& owner, Routine routine);
    void Stop(RoutineId id);
    void StopAll(const Component& owner);
    bool IsRunning(RoutineId id) const;
    size_t RunningCount() const;
    // The type names of the components whose routines are running, each once, sorted.
    std::vector<std::string> RunningOwnerTypes() const;

    void Invoke(Component& owner, std::string op, double delaySeconds);
    void CancelInvoke(const Component& owner, std::string_view op);
    void CancelAllInvokes(const Component& owner);
    bool IsInvoking(const Component& owner, std::string_view op) const;

    // Frame step: resume every routine that is due, then every delayed call that is due.
    void Tick();
    // Ends every routine and delayed call (the stage's scene is gone); not from inside a routine.
    void Clear();
    size_t PendingInvokeCount() const { return pending_.size(); }

private:
    struct Slot {
        Routine::Handle handle;
        Handle owner;
        uint64_t id = 0;
        bool executing = false;
        bool stopRequested = false;
    };
    struct Pending {
        Handle owner;
        std::string op;
        double due;
        uint64_t seq;
    };

    void Resume(size_t index);
    void Finish(size_t index);
    void Compact();
    bool Due(const RoutineWait& w) const;

    const Clock& clock_;
    std::vector<Slot> slots_;
    std::vector<Pending> pending_;
    std::vector<Pending> duePending_;
    uint64_t nextId_ = 1;
    uint64_t nextSeq_ = 1;
    bool needsCompact_ = false;
};

}  // namespace ts
