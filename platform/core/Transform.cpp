/*
 * Computes world values by walking up the parents and edits the links between transforms. Nothing
 * is cached, so a read costs one step per level and is right straight after a change. SetParent
 * leaves the relinking to Stage::Reparent, which also handles roots, activity and hooks.
 */
#include "core/Transform.h"

#include <algorithm>

#include "core/Stage.h"
#include "reflect/TypeBuilder.h"

namespace ts {

const TypeInfo& Transform::StaticType() {
    static const TypeInfo t = TypeBuilder<Transform>("Transform", &Component::StaticType()).NotAddable().Build();
    return t;
}
const TypeInfo& Transform::type() const { return StaticType(); }

Vector3 Transform::position() const {
    return parent_ ? parent_->TransformPoint(localPosition_) : localPosition_;
}

void Transform::setPosition(Vector3 world) {
    // Goes through the virtual setter, so a derived class sees the change.
    setLocalPosition(parent_ ? parent_->InverseTransformPoint(world) : world);
}

Quaternion Transform::rotation() const {
    return parent_ ? parent_->rotation() * localRotation_ : localRotation_;
}

void Transform::setRotation(Quaternion world) {
    localRotation_ = parent_ ? Quaternion::Inverse(parent_->rotation()) * world : world;
}

Vector3 Transform::lossyScale() const {
    // Multiplied per axis without regard to rotation: 2 above 3 gives 6.
    return parent_ ? Vector3::Scale(parent_->lossyScale(), localScale_) : localScale_;
}

Vector3 Transform::TransformPoint(Vector3 p) const {
    // Scale, then turn, then move. At position 10 with scale 2 and no rotation, 1 becomes 12.
    Vector3 r = localRotation_ * Vector3::Scale(p, localScale_) + localPosition_;
    return parent_ ? parent_->TransformPoint(r) : r;
}

Vector3 Transform::TransformVector(Vector3 v) const {
    Vector3 r = localRotation_ * Vector3::Scale(v, localScale_);
    return parent_ ? parent_->TransformVector(r) : r;
}

Vector3 Transform::InverseTransformPoint(Vector3 world) const {
    // Undoes the outermost parent first, then each level in reverse order: 12 becomes 1 again. An
    // axis with scale 0 cannot be undone and gives 0.
    Vector3 p = parent_ ? parent_->InverseTransformPoint(world) : world;
    Vector3 q = Quaternion::Inverse(localRotation_) * (p - localPosition_);
    auto div = [](float a, float s) { return s != 0 ? a / s : 0.f; };
    return {div(q.x, localScale_.x), div(q.y, localScale_.y), div(q.z, localScale_.z)};
}

void Transform::Detach() {
    if (!parent_) return;
    auto& siblings = parent_->children_;
    siblings.erase(std::find(siblings.begin(), siblings.end(), this));
    parent_ = nullptr;
}

void Transform::SetParent(Transform* newParent, bool keepWorldPose) {
    if (newParent == parent_) return;
    // IsChildOf is true for the transform itself, so it cannot become its own parent either.
    if (newParent && newParent->IsChildOf(*this)) return;  // would make a cycle
    // Read before the move, since both follow from the old parents. Hooks inside Reparent run
    // before this pose is restored.
    Vector3 worldPos = position();
    Quaternion worldRot = rotation();
    GameObject& go = gameObject();
    go.stage().Reparent(go, newParent);
    if (keepWorldPose) {
        setPosition(worldPos);
        setRotation(worldRot);
    }
    OnParentChanged();
}

size_t Transform::GetSiblingIndex() const {
    if (!parent_) return gameObject().stage().RootIndex(gameObject());
    const auto& s = parent_->children_;
    return size_t(std::find(s.begin(), s.end(), this) - s.begin());
}

void Transform::SetSiblingIndex(size_t index) {
    if (!parent_) return;
    auto& s = parent_->children_;
    // Taken out first, so index is the final place: moving A to 2 in [A, B, C] gives [B, C, A].
    // Larger values are cut to the end.
    s.erase(std::find(s.begin(), s.end(), this));
    s.insert(s.begin() + std::ptrdiff_t(std::min(index, s.size())), this);
    gameObject().stage().ChildrenChanged(parent_);
}

Transform* Transform::Find(std::string_view path) const {
    const Transform* cur = this;
    while (!path.empty()) {
        size_t slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        const Transform* next = nullptr;
        // Keeps to the first child of that name, even if only a later one has the rest of the
        // path. An empty path gives this transform.
        for (Transform* c : cur->children_)
            if (c->gameObject().name == part) {
                next = c;
                break;
            }
        if (!next) return nullptr;
        cur = next;
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    }
    return const_cast<Transform*>(cur);
}

bool Transform::IsChildOf(const Transform& ancestor) const {
    for (const Transform* t = this; t; t = t->parent_)
        if (t == &ancestor) return true;
    return false;
}

Transform* Transform::root() {
    Transform* t = this;
    while (t->parent_) t = t->parent_;
    return t;
}

}  // namespace ts
