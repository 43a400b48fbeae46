#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "reflect/Value.h"
#include "runtime/Ref.h"

namespace ts {

class GameObject;

// A design-time binding: calls of operations by name on target components or objects, fired
// by controls, draggers and animation events. A target that is an object does the object's
// own operation of that name (ObjectOp), or else the first of its components that has it.
struct HookCall {
    Ref<Object> target;
    std::string op;
    Value arg;  // empty: the argument given to Fire, if any
};

// What a scene object itself does for a hook, so that any control can show or hide an object
// without a component written for it. "SetActive" takes a bool (a number counts as its truth).
struct ObjectOp {
    const char* name;
    ArgKind arg;
    void (*call)(GameObject& target, const Value& arg);
};
const ObjectOp* FindObjectOp(std::string_view name);
std::vector<std::string_view> ObjectOpNames();
// Whether `arg` fits an operation taking `kind`; an object operation refuses the rest.
bool ArgFits(ArgKind kind, const Value& arg);

// Names one code listener of a hook, to remove it by; 0 is never a listener.
using ListenerId = uint64_t;

class Hook {
public:
    std::vector<HookCall> calls;

    Hook() = default;
    Hook(const Hook& other);  // the calls and listeners, not what a firing of `other` holds
    Hook& operator=(const Hook& other);
    ~Hook();

    void AddCall(Object* target, std::string op, Value arg = {});
    // Code listeners; they are not part of the design and are not cloned. A listener removed
    // while the hook fires is not called from then on, not even by that firing.
    ListenerId AddListener(std::function<void(const Value&)> f);
    void RemoveListener(ListenerId id);  // an id that is not listening is ignored
    void RemoveAllListeners() { listeners_.clear(); }

    // Each call is its own callback: one that fails is logged and the rest still run.
    void Fire(const Value& arg = {}) const;
    bool empty() const { return calls.empty() && listeners_.empty(); }

private:
    struct Listener {
        ListenerId id;
        std::shared_ptr<const std::function<void(const Value&)>> f;
    };
    bool Listening(ListenerId id) const;

    // One firing under way, innermost first: what it goes through, and whether the hook ended.
    struct Firing {
        std::vector<HookCall> calls;
        std::vector<Listener> listeners;
        Firing* outer;
        bool ended = false;
    };

    std::vector<Listener> listeners_;
    ListenerId nextId_ = 1;
    mutable std::vector<HookCall> keptCalls_;  // room for the next firing
    mutable std::vector<Listener> keptListeners_;
    mutable Firing* firingHere_ = nullptr;
};

// A code listener that hands each firing with a T (a toggle's bool, a slider's float) to
// `(owner.*op)(value)`, for as long as `owner` lives.
template <class T, class C>
ListenerId ListenFor(Hook& hook, C& owner, void (C::*op)(T)) {
    return hook.AddListener([self = Ref<C>(&owner), op](const Value& v) {
        if (const T* value = std::get_if<T>(&v); value && self) (self.get()->*op)(*value);
    });
}

}  // namespace ts
