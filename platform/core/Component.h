#pragma once
#include <string>
#include <string_view>

#include "runtime/Object.h"
#include "runtime/Ref.h"
#include "runtime/Routine.h"

namespace ts {

class GameObject;
class Transform;
class Stage;
struct TypeInfo;

// Behaviour attached to a scene object. The stage calls the lifecycle hooks below; the
// order within a frame is written down once, in docs/frame-loop.md.
class Component : public Object {
public:
    ~Component() override;
    std::string LogName() const override;  // its object's name

    GameObject& gameObject() const { return *owner_; }
    Transform& transform() const;
    Stage& stage() const;
    virtual const TypeInfo& type() const;
    static const TypeInfo& StaticType();

    // Switching a component on and off; a switched-off component gets no frame updates
    // and no pointer events. `component.enabled = false` reads as it does in the content.
    class EnabledFlag {
    public:
        explicit EnabledFlag(Component& c) : c_(c) {}
        EnabledFlag& operator=(bool on);
        operator bool() const { return on_; }  // NOLINT
    private:
        friend class Component;
        friend class Stage;
        Component& c_;
        bool on_ = true;
    };
    EnabledFlag enabled{*this};

    // Active in the scene and switched on: the hooks run.
    bool isActiveAndEnabled() const;

    template <class T> T* GetComponent() const;
    template <class T> T* GetComponentInParent() const;
    template <class T> T* GetComponentInChildren(bool includeInactive = false) const;

    // Timed sequences belong to this component: they end when it is destroyed or its
    // object is deactivated. The first step runs at once, inside this call.
    RoutineId StartRoutine(Routine routine);
    void StopRoutine(RoutineId id);
    void StopAllRoutines();
    bool IsRoutineRunning(RoutineId id) const;

    // Delayed call of one of this component's operations by name (seconds of game time).
    void Invoke(std::string op, float delaySeconds);
    void CancelInvoke(std::string_view op);  // every pending call of that name
    void CancelInvoke();                     // every pending call
    bool IsInvoking(std::string_view op) const;

protected:
    Component();

    // Lifecycle hooks, each called by the stage while it is playing, and for a type registered
    // with RunsAtDesignTime also while it is designed (docs/frame-loop.md).
    virtual void OnCreate() {}                           // once, when its object is first active in the scene
    virtual void OnActivate() {}                         // each time it becomes active and switched on
    virtual void OnFirstFrame() {}                       // once, at the start of the first frame it is active
    virtual void OnFrame() { overridesFrame_ = false; }  // every frame while active and switched on
    virtual void OnDeactivate() {}                       // each time it stops being active or switched on
    virtual void OnDestroyed() {}                        // when destroyed, if it was created
    virtual void OnChildrenChanged() {}                  // a child came, went or moved among its siblings
    virtual void OnSettingsEdited() { reactsToSettingsEdited_ = false; }  // design time: its settings were edited

private:
    friend class GameObject;
    friend class Stage;
    friend class Lifecycle;
    GameObject* owner_ = nullptr;
    bool created_ = false;
    bool activeNow_ = false;  // OnActivate has run without a matching OnDeactivate
    bool started_ = false;
    bool overridesFrame_ = true;  // cleared when the base OnFrame runs: it leaves the frame list
    bool reactsToSettingsEdited_ = true;  // cleared when the base OnSettingsEdited runs
    static constexpr size_t kNoSlot = size_t(-1);
    size_t frameSlot_ = kNoSlot;
};

}  // namespace ts

#include "core/GameObject.h"
