#include "reflect/Hook.h"

#include <algorithm>

#include "core/Component.h"
#include "reflect/FieldTraits.h"
#include "reflect/TypeInfo.h"
#include "runtime/Guard.h"

namespace ts {
namespace {
bool Truth(const Value& v) {
    if (auto* b = std::get_if<bool>(&v)) return *b;
    if (auto* i = std::get_if<int>(&v)) return *i != 0;
    return std::get<float>(v) != 0;
}

const ObjectOp kObjectOps[] = {
    {"SetActive", ArgKind::boolean, [](GameObject& go, const Value& on) { go.SetActive(Truth(on)); }},
};

// Calls an object's own operation; a missing or unfit argument is a broken binding.
void CallObjectOp(GameObject& go, const ObjectOp& op, const Value& arg) {
    if (!ArgFits(op.arg, arg)) {
        Log::Warning(std::string(op.name) + " of '" + go.name + "' needs a " + ToString(op.arg) + " argument", &go);
        return;
    }
    Guarded(&go, go.name, op.name, [&] { op.call(go, arg); });
}

// Hooks being fired, innermost last. A cycle of bindings (a button whose click clicks it
// again, A calls B calls A) would otherwise recurse until the stack runs out.
std::vector<const Hook*> firing;
bool cycleReported = false;         // one error for the whole outermost firing
constexpr long kMaxReentry = 4;     // the same hook inside itself
constexpr size_t kMaxNesting = 64;  // hooks inside hooks

std::string Describe(const Hook& h) {
    if (h.calls.empty()) return "a hook with code listeners";
    const HookCall& first = h.calls.front();
    std::string target = first.target ? DescribeObject(first.target.get()) : "a target that is gone";
    return "the hook calling " + first.op + " on '" + target + "'" + (h.calls.size() > 1 ? " and more" : "");
}

}  // namespace

const ObjectOp* FindObjectOp(std::string_view name) {
    for (const ObjectOp& op : kObjectOps)
        if (op.name == name) return &op;
    return nullptr;
}

std::vector<std::string_view> ObjectOpNames() {
    std::vector<std::string_view> names;
    for (const ObjectOp& op : kObjectOps) names.push_back(op.name);
    return names;
}

bool ArgFits(ArgKind kind, const Value& arg) {
    switch (kind) {
        case ArgKind::none:
            return true;
        case ArgKind::boolean:
        case ArgKind::integer:
        case ArgKind::number:
            return std::holds_alternative<bool>(arg) || std::holds_alternative<int>(arg) ||
                   std::holds_alternative<float>(arg);
        case ArgKind::string:
            return std::holds_alternative<std::string>(arg);
        case ArgKind::object:
            return std::holds_alternative<Handle>(arg);
        case ArgKind::asset:  // loaded with the stage, or a resource path given by code
            return std::holds_alternative<std::shared_ptr<Asset>>(arg) || std::holds_alternative<std::string>(arg);
    }
    return false;
}

Hook::Hook(const Hook& other) : calls(other.calls), listeners_(other.listeners_), nextId_(other.nextId_) {}

Hook& Hook::operator=(const Hook& other) {
    calls = other.calls;
    listeners_ = other.listeners_;
    nextId_ = other.nextId_;
    return *this;
}

Hook::~Hook() {
    for (Firing* f = firingHere_; f; f = f->outer) f->ended = true;
}

void Hook::AddCall(Object* target, std::string op, Value arg) {
    calls.push_back(HookCall{Ref<Object>(target), std::move(op), std::move(arg)});
}

ListenerId Hook::AddListener(std::function<void(const Value&)> f) {
    listeners_.push_back({nextId_, std::make_shared<const std::function<void(const Value&)>>(std::move(f))});
    return nextId_++;
}

void Hook::RemoveListener(ListenerId id) {
    std::erase_if(listeners_, [id](const Listener& l) { return l.id == id; });
}

bool Hook::Listening(ListenerId id) const {
    return std::any_of(listeners_.begin(), listeners_.end(), [id](const Listener& l) { return l.id == id; });
}

void Hook::Fire(const Value& arg) const {
    const bool cycle = std::count(firing.begin(), firing.end(), this) >= kMaxReentry;
    if (cycle || firing.size() >= kMaxNesting) {
        if (!cycleReported)
            Log::Error(
                Describe(*this) +
                    (cycle ? " fired inside itself " + std::to_string(kMaxReentry) + " times (a cycle of bindings)"
                           : " is " + std::to_string(kMaxNesting) + " hooks deep (a chain of bindings)") +
                    ": it stops here",
                calls.empty() ? nullptr : calls.front().target.get());
        cycleReported = true;
        return;
    }
    // A call may change this hook (a listener added or removed, a call edited, its owner
    // destroyed): list it first. The lists take the room the last firing left, so that a firing
    // takes nothing from the heap, and give it back if the hook is still there.
    Firing here{std::move(keptCalls_), std::move(keptListeners_), firingHere_};
    firingHere_ = &here;
    here.calls = calls;
    here.listeners = listeners_;
    firing.push_back(this);
    struct Leave {
        const Hook& hook;
        Firing& here;
        ~Leave() {
            firing.pop_back();
            if (firing.empty()) cycleReported = false;
            here.listeners.clear();  // a listener removed meanwhile ends now
            if (here.ended) return;
            hook.firingHere_ = here.outer;
            hook.keptCalls_ = std::move(here.calls);
            hook.keptListeners_ = std::move(here.listeners);
        }
    } leave{*this, here};
    const std::vector<HookCall>& snapshot = here.calls;
    const std::vector<Listener>& listeners = here.listeners;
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
        if (const ObjectOp* op = FindObjectOp(call.op)) {
            CallObjectOp(go, *op, a);
            continue;
        }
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
    for (const Listener& l : listeners)
        if (!here.ended && Listening(l.id)) Guarded(nullptr, "hook listener", [&] { (*l.f)(arg); });
}

}  // namespace ts
