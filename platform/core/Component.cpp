/*
 * Connects a component to its object and its stage. The accessors go through owner_, and routines
 * and delayed calls are handed to the stage's scheduler with this component as their owner.
 * GameObject sets owner_ only after the component is constructed, so a component's constructor
 * must not call these methods.
 */
#include "core/Component.h"

#include "core/Stage.h"
#include "reflect/TypeBuilder.h"
#include "runtime/Log.h"

namespace ts {

Component::Component() = default;
Component::~Component() = default;

std::string Component::LogName() const { return gameObject().name; }

const TypeInfo& Component::StaticType() {
    // Gives no create function, so GameObject::AddComponent refuses the bare base type.
    static const TypeInfo t = [] {
        TypeInfo info;
        info.name = "Component";
        info.self = [](Component& c) -> void* { return &c; };
        return info;
    }();
    return t;
}
const TypeInfo& Component::type() const { return StaticType(); }

Transform& Component::transform() const { return owner_->transform(); }
Stage& Component::stage() const { return owner_->stage(); }

Component::EnabledFlag& Component::EnabledFlag::operator=(bool on) {
    if (on_ == on) return *this;
    on_ = on;
    // The new value is stored before the refresh, which must see it. The scene version rises even
    // when the component is not live.
    Stage& s = c_.stage();
    ++s.sceneVersion_;
    if (s.Live(c_)) s.RefreshComponent(c_);
    return *this;
}

bool Component::isActiveAndEnabled() const { return owner_->activeInHierarchy() && enabled; }

RoutineId Component::StartRoutine(Routine routine) {
    // Only the object's state counts here: a switched-off component on an active object may still
    // start routines.
    if (!owner_->activeInHierarchy()) {
        Log::Warning("a routine cannot start on an inactive object", this);
        return {};
    }
    return stage().scheduler().Start(*this, std::move(routine));
}

void Component::StopRoutine(RoutineId id) { stage().scheduler().Stop(id); }
void Component::StopAllRoutines() { stage().scheduler().StopAll(*this); }
bool Component::IsRoutineRunning(RoutineId id) const { return stage().scheduler().IsRunning(id); }

void Component::Invoke(std::string op, float delaySeconds) { stage().scheduler().Invoke(*this, std::move(op), delaySeconds); }
void Component::CancelInvoke(std::string_view op) { stage().scheduler().CancelInvoke(*this, op); }
void Component::CancelInvoke() { stage().scheduler().CancelAllInvokes(*this); }
bool Component::IsInvoking(std::string_view op) const { return stage().scheduler().IsInvoking(*this, op); }

}  // namespace ts
