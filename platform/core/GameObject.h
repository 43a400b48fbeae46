#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/Object.h"

namespace ts {

class Component;
class Transform;
class Stage;
struct TypeInfo;

// A scene object: a name, a tag, an active flag, a transform and components. The stage
// owns it; everything else holds Ref<GameObject>.
class GameObject : public Object {
public:
    ~GameObject() override;
    std::string LogName() const override { return name; }

    std::string name;
    std::string tag;
    // Made by a component or an editor for the moment (a line effect's lines, which it builds
    // again whenever it starts): never written back to a stage file.
    bool transient = false;

    Stage& stage() const { return *stage_; }
    Transform& transform() const { return *transform_; }

    bool activeSelf() const { return activeSelf_; }
    bool destroyPending() const { return destroyPending_; }  // goes at the end of this frame
    // Active itself and every ancestor active; objects under a template are never active.
    bool activeInHierarchy() const { return activeInHierarchy_; }
    void SetActive(bool on);
    bool CompareTag(std::string_view t) const { return tag == t; }

    template <class T> T* AddComponent();
    Component* AddComponent(const TypeInfo& type);

    template <class T> T* GetComponent() const;
    Component* GetComponent(const TypeInfo& type) const;
    // This object, then its ancestors.
    template <class T> T* GetComponentInParent() const;
    // This object, then its descendants depth first; inactive ones only when asked.
    template <class T> T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T> std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;

    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

private:
    friend class Stage;
    friend class Lifecycle;
    friend class Transform;
    GameObject(Stage& stage, std::string name, bool rect);
    template <class T, class F> bool VisitDown(bool includeInactive, F&& f) const;

    Stage* stage_;
    Transform* transform_;
    std::vector<std::unique_ptr<Component>> components_;  // [0] is the transform
    bool activeSelf_ = true;
    bool activeInHierarchy_ = false;
    bool destroyPending_ = false;
    bool isRoot_ = false;  // in the stage's scene roots
    size_t storeIndex_ = 0;
};

}  // namespace ts

#include "core/Transform.h"
