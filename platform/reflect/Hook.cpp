#include "reflect/Hook.h"

#include "core/Component.h"
#include "reflect/TypeInfo.h"
#include "runtime/Guard.h"

namespace ts {

void Hook::AddCall(Object* target, std::string op, Value arg) {
    calls.push_back(HookCall{Ref<Object>(target), std::move(op), std::move(arg)});
}

void Hook::Fire(const Value& arg) const {
    // A call may change this hook (a listener added, the owner destroyed later): copy first.
    const std::vector<HookCall> snapshot = calls;
    const auto listeners = listeners_;
    for (const HookCall& call : snapshot) {
        const Value& a = std::holds_alternative<std::monostate>(call.arg) ? arg : call.arg;
        Object* target = call.target.get();
        if (!target) {
            if (!call.target.empty()) Log::Error("hook target of '" + call.op + "' no longer exists");
            continue;
        }
        if (auto* c = dynamic_cast<Component*>(target)) {
            CallOperation(*c, call.op, a);
            continue;
        }
        auto& go = static_cast<GameObject&>(*target);
        Component* receiver = nullptr;
        for (const auto& comp : go.components())
            if (comp->type().FindOp(call.op)) {
                receiver = comp.get();
                break;
            }
        if (receiver)
            CallOperation(*receiver, call.op, a);
        else
            Log::Warning("no component of '" + go.name + "' has an operation named '" + call.op + "'", &go);
    }
    for (const auto& f : listeners) Guarded(nullptr, "hook listener", [&] { f(arg); });
}

}  // namespace ts
