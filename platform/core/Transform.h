/*
 * Holds a local pose and the links of the object tree, from which world values are computed on
 * demand. The links are plain pointers: Stage owns the objects and, as a friend, rewires parent_
 * and children_ itself. The templates at the end search that tree for components by dynamic_cast,
 * so asking for a base class also finds derived ones.
 */
#pragma once
#include <vector>

#include "core/Component.h"
#include "math/Quaternion.h"
#include "math/Vector.h"

namespace ts {

// Position, rotation and scale relative to the parent; world values are derived on read.
class Transform : public Component {
public:
    const TypeInfo& type() const override;
    static const TypeInfo& StaticType();

    Vector3 localPosition() const { return localPosition_; }
    // Virtual so that a derived class can respond; setPosition comes through here too.
    // Stage::CloneTree writes the field directly and does not.
    virtual void setLocalPosition(Vector3 p) { localPosition_ = p; }
    Quaternion localRotation() const { return localRotation_; }
    void setLocalRotation(Quaternion q) { localRotation_ = q; }
    Vector3 localScale() const { return localScale_; }
    void setLocalScale(Vector3 s) { localScale_ = s; }
    Vector3 localEulerAngles() const { return localRotation_.eulerAngles(); }  // each in [0, 360)
    void setLocalEulerAngles(Vector3 degrees) { localRotation_ = Quaternion::Euler(degrees); }

    Vector3 position() const;
    void setPosition(Vector3 world);
    Quaternion rotation() const;
    void setRotation(Quaternion world);
    Vector3 eulerAngles() const { return rotation().eulerAngles(); }  // each in [0, 360)
    void setEulerAngles(Vector3 degrees) { setRotation(Quaternion::Euler(degrees)); }
    Vector3 lossyScale() const;

    Vector3 right() const { return rotation() * Vector3::right(); }
    Vector3 up() const { return rotation() * Vector3::up(); }
    Vector3 forward() const { return rotation() * Vector3::forward(); }

    // Between this transform's space and world space. Directions ignore scale.
    Vector3 TransformPoint(Vector3 local) const;
    Vector3 InverseTransformPoint(Vector3 world) const;
    Vector3 TransformDirection(Vector3 local) const { return rotation() * local; }
    Vector3 TransformVector(Vector3 local) const;  // scaled and turned as a point is, not moved
    Vector3 InverseTransformDirection(Vector3 world) const { return Quaternion::Inverse(rotation()) * world; }

    Transform* parent() const { return parent_; }
    // Keeps the local pose (the world pose follows the new parent).
    void SetParent(Transform* parent) { SetParent(parent, false); }
    void SetParent(Transform* parent, bool keepWorldPose);
    const std::vector<Transform*>& children() const { return children_; }
    size_t childCount() const { return children_.size(); }
    // Throws std::out_of_range for an index past the end.
    Transform* GetChild(size_t i) const { return children_.at(i); }
    size_t GetSiblingIndex() const;
    void SetSiblingIndex(size_t index);
    // Path of names below this transform ("a/b/c"); the first match at each level.
    Transform* Find(std::string_view path) const;
    bool IsChildOf(const Transform& ancestor) const;  // true for itself too
    Transform* root();

protected:
    Vector3 localPosition_;
    // Called at the end of SetParent, after any world pose was restored. Stage::Reparent does not
    // call it, so creating and cloning objects do not trigger it.
    virtual void OnParentChanged() {}

private:
    friend class GameObject;
    friend class Stage;
    // Removes the link on both sides but leaves the list of roots alone; Stage::Reparent and
    // Stage::DestroyNow take care of that.
    void Detach();

    Quaternion localRotation_;
    Vector3 localScale_{1, 1, 1};
    // Null for scene roots and for the stage's template root.
    Transform* parent_ = nullptr;
    // In sibling order, which is also the order of hooks and searches.
    std::vector<Transform*> children_;
};

}  // namespace ts

// Templates of GameObject and Component that need all three classes complete.
namespace ts {

template <class T> T* GameObject::AddComponent() {
    return static_cast<T*>(AddComponent(T::StaticType()));
}

template <class T> T* GameObject::GetComponent() const {
    for (const auto& c : components_)
        if (auto* t = dynamic_cast<T*>(c.get())) return t;
    return nullptr;
}

// Starts with the object itself and looks at inactive ones too.
template <class T> T* GameObject::GetComponentInParent() const {
    for (const Transform* t = transform_; t; t = t->parent())
        if (T* found = t->gameObject().template GetComponent<T>()) return found;
    return nullptr;
}

// Visits an object's components, then its children, depth first, until f returns true; that result
// is passed up and ends the whole walk. Without includeInactive, an inactive object hides
// everything below it. The loops run over the live vectors, so f must not add or remove components
// or children.
template <class T, class F> bool GameObject::VisitDown(bool includeInactive, F&& f) const {
    if (!includeInactive && !activeInHierarchy_) return false;
    for (const auto& c : components_)
        if (auto* t = dynamic_cast<T*>(c.get()))
            if (f(t)) return true;
    for (Transform* child : transform_->children())
        if (child->gameObject().template VisitDown<T>(includeInactive, f)) return true;
    return false;
}

// Includes the object's own components, which come before those of its children.
template <class T> T* GameObject::GetComponentInChildren(bool includeInactive) const {
    T* found = nullptr;
    VisitDown<T>(includeInactive, [&](T* t) {
        found = t;
        return true;
    });
    return found;
}

template <class T> std::vector<T*> GameObject::GetComponentsInChildren(bool includeInactive) const {
    std::vector<T*> out;
    VisitDown<T>(includeInactive, [&](T* t) {
        out.push_back(t);
        // Never stops the walk, so every match is collected.
        return false;
    });
    return out;
}

}  // namespace ts

namespace ts {
// These three go through owner_, so they work only once the component belongs to an object.
template <class T> T* Component::GetComponent() const { return owner_->GetComponent<T>(); }
template <class T> T* Component::GetComponentInParent() const { return owner_->GetComponentInParent<T>(); }
template <class T> T* Component::GetComponentInChildren(bool includeInactive) const {
    return owner_->GetComponentInChildren<T>(includeInactive);
}
}  // namespace ts
