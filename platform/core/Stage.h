#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "core/Component.h"
#include "core/GameObject.h"
#include "core/Scheduler.h"
#include "core/Transform.h"
#include "reflect/TypeInfo.h"
#include "runtime/Clock.h"

namespace ts {

// Parts of a frame that engine services plug into; docs/frame-loop.md gives the order.
enum class FramePhase { input, tweens, animation, present };

// The world: owns every scene object and template, runs the lifecycle and the frame loop.
// One stage is current at a time (the last one made or run); Time reads its clock.
class Stage {
public:
    Stage();
    ~Stage();
    Stage(const Stage&) = delete;
    Stage& operator=(const Stage&) = delete;

    static Stage* Current();
    void MakeCurrent();  // after another stage was made (a stage loaded to try its files)

    // Design time until Play(): no hooks run and destruction is immediate.
    bool playing() const { return playing_; }
    void Play();

    // Design frames: while the stage is edited, the components whose type is registered with
    // RunsAtDesignTime get their hooks (created, activated, every frame, children changed,
    // deactivated, destroyed) as if playing; all others stay still. The first design frame
    // activates them, in hierarchy order. Play() after designing ends them (deactivated) and
    // starts every component from its creation. Clock, routines and delayed calls stay still.
    void RunDesignFrame();
    bool designing() const { return designing_; }
    // What an editor calls after it changed a component's settings at design time. False when
    // nothing reacted: the component is not active at design time, or its type defines no
    // reaction (what it shows then changes only when the stage is built again).
    bool SettingsEdited(Component& c);

    // Ends the scene and its templates as destroying the stage would, but keeps the stage, its
    // clock and its engine services, so that a stage file loads into it again: every component
    // gets its last hooks (objects those hooks make go too, without hooks), routines and delayed
    // calls end, and each service lets go of what the scene left with it. Design time after.
    void Unload();
    // Engine services add what they let go of when the scene is unloaded, run in that order.
    void OnUnload(std::function<void()> work);

    GameObject* CreateObject(std::string name, Transform* parent = nullptr, bool rect = false);
    // A template is kept out of the scene: never active, never found by scene paths.
    GameObject* CreateTemplate(std::string name, bool rect = false);
    // A copy of `original` under `parent` named "<name>(Clone)". Fields are copied; references
    // into the original's tree go to the copy's own objects, others are kept.
    GameObject* Clone(const GameObject& original, Transform* parent = nullptr);

    // Deferred to the end of the frame while playing (still findable until then), immediate
    // at design time.
    void Destroy(GameObject* go);
    void Destroy(Component* c);
    void DestroyImmediate(GameObject* go);

    // "Device/Top" from the scene's roots; "@XDoll/Body" from the templates.
    GameObject* Find(std::string_view path) const;
    // The first active scene object of that name anywhere in the scene, depth first in scene
    // order. Templates, inactive objects and objects waiting to be destroyed are not found.
    GameObject* FindByName(std::string_view name) const;
    const std::vector<Transform*>& roots() const { return roots_; }
    const std::vector<Transform*>& templates() const;
    bool IsTemplateRoot(const GameObject& go) const { return &go == templateRoot_; }
    size_t RootIndex(const GameObject& go) const;
    size_t objectCount() const { return objects_.size(); }
    // Moves whenever what the scene holds may have changed in kind or order: an object made
    // (in)active, moved among parents or siblings, destroyed; a component added, removed or
    // switched. Lists of scene components kept between frames (the pointer's hit-testers and
    // what they test) are made again when it has moved; poses and fields do not move it.
    uint64_t sceneVersion() const { return sceneVersion_; }

    // One frame of `seconds` (unscaled); the host calls this once per displayed frame.
    void RunFrame(double seconds);
    // Whole frames of exactly 1/60 s until `seconds` have passed (at least one frame).
    void Step(double seconds);
    static constexpr double kFixedStep = 1.0 / 60.0;

    Clock& clock() { return clock_; }
    const Clock& clock() const { return clock_; }
    Scheduler& scheduler() { return scheduler_; }

    // Engine services add their work to a phase of every frame, in the order they register.
    void OnPhase(FramePhase phase, std::function<void()> work);

    // One instance per service type (the mixer, the pointer input, ...), owned by the stage.
    template <class S> S* service() const {
        auto it = services_.find(std::type_index(typeid(S)));
        return it == services_.end() ? nullptr : static_cast<S*>(it->second.get());
    }
    template <class S> S& SetService(std::unique_ptr<S> s) {
        S& ref = *s;
        services_[std::type_index(typeid(S))] = std::shared_ptr<void>(std::move(s));
        return ref;
    }

private:
    friend class GameObject;
    friend class Transform;
    friend class Component;

    bool Live(const Component& c) const { return playing_ || (designing_ && c.type().runsAtDesignTime); }
    void ChildrenChanged(Transform* parent);
    void VisitActive(GameObject& go, const std::function<void(Component&)>& f);
    GameObject* NewObject(std::string name, bool rect);
    void Reparent(GameObject& go, Transform* parent);
    void PropagateActive(GameObject& go);
    void RefreshComponent(Component& c);
    void StartPending();
    void RunFrameUpdates();
    void FlushDestroys();
    void DestroyNow(GameObject& go);
    void TearDown(GameObject& go);
    void EndComponent(Component& c);  // its last hooks; its routines and delayed calls end
    void RemoveComponentNow(Component& c);
    void AddToFrameList(Component& c);
    void RemoveFromFrameList(Component& c);
    void RunPhase(FramePhase phase);
    static GameObject* FindActiveBelow(const std::vector<Transform*>& level, std::string_view name);
    GameObject* CloneTree(const GameObject& src, CloneMap& map, std::vector<std::pair<const Component*, Component*>>& pairs);

    Clock clock_;
    Scheduler scheduler_{clock_};
    bool playing_ = false;
    bool designing_ = false;
    uint64_t sceneVersion_ = 0;
    std::vector<std::unique_ptr<GameObject>> objects_;
    std::vector<Transform*> roots_;
    GameObject* templateRoot_ = nullptr;
    std::vector<Component*> frameList_;  // stable order; holes until compaction
    bool frameListHoles_ = false;
    std::vector<Handle> startList_;
    std::vector<Handle> destroyQueue_;
    std::vector<Handle> destroyComponentQueue_;
    std::unordered_map<int, std::vector<std::function<void()>>> phases_;
    std::vector<std::function<void()>> unloads_;
    std::unordered_map<std::type_index, std::shared_ptr<void>> services_;
};

}  // namespace ts
