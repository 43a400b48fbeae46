#pragma once
#include <functional>
#include <string>
#include <vector>

#include "core/Ref.h"
#include "reflect/Value.h"

namespace ts {

// A design-time binding: calls of operations by name on target components or objects, fired
// by controls, draggers and animation events. A target that is an object means the first of
// its components that has the operation.
struct HookCall {
    Ref<Object> target;
    std::string op;
    Value arg;  // empty: the argument given to Fire, if any
};

class Hook {
public:
    std::vector<HookCall> calls;

    void AddCall(Object* target, std::string op, Value arg = {});
    // Code listeners; they are not part of the design and are not cloned.
    void AddListener(std::function<void(const Value&)> f) { listeners_.push_back(std::move(f)); }
    void RemoveAllListeners() { listeners_.clear(); }

    // Each call is its own callback: one that fails is logged and the rest still run.
    void Fire(const Value& arg = {}) const;
    bool empty() const { return calls.empty() && listeners_.empty(); }

private:
    std::vector<std::function<void(const Value&)>> listeners_;
};

}  // namespace ts
