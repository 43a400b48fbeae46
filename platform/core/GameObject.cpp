/*
 * Builds a scene object around its transform and reports changes to the stage, which spreads a new
 * active state and refreshes a component added live.
 */
#include "core/GameObject.h"

#include "core/RectTransform.h"
#include "core/Stage.h"
#include "reflect/TypeInfo.h"
#include "runtime/Log.h"

namespace ts {

GameObject::GameObject(Stage& stage, std::string n, bool rect) : name(std::move(n)), stage_(&stage) {
    std::unique_ptr<Transform> t(rect ? new RectTransform() : new Transform());
    t->owner_ = this;
    // A borrowed pointer: components_[0] owns the transform.
    transform_ = t.get();
    components_.push_back(std::move(t));
}

GameObject::~GameObject() = default;

void GameObject::SetActive(bool on) {
    if (activeSelf_ == on) return;
    activeSelf_ = on;
    stage_->PropagateActive(*this);
}

Component* GameObject::AddComponent(const TypeInfo& type) {
    if (!type.create) {
        Log::Error("component type '" + type.name + "' cannot be added", this);
        return nullptr;
    }
    std::unique_ptr<Component> c = type.create();
    // The owner must be set before the stage looks at the component, since its accessors
    // dereference it.
    c->owner_ = this;
    Component* raw = c.get();
    components_.push_back(std::move(c));
    ++stage_->sceneVersion_;
    if (stage_->Live(*raw)) stage_->RefreshComponent(*raw);
    return raw;
}

// The first match in order of adding wins, and IsA lets a RectTransform answer for Transform.
Component* GameObject::GetComponent(const TypeInfo& type) const {
    for (const auto& c : components_)
        if (c->type().IsA(type)) return c.get();
    return nullptr;
}

}  // namespace ts
