/*
 * Keeps a tree of objects and drives the hooks of their components. objects_ owns the objects;
 * roots_, the parent and child links, frameList_ and the handle queues only refer to them. Changes
 * of parent or activity run through Reparent and PropagateActive into RefreshComponent, which
 * compares what a component should be with its flags and calls the hooks in between. A playing
 * frame takes the components from there: first-frame hooks, frame updates, routines, then queued
 * destruction. A hook may destroy or move other objects, so flags are set before it is called, and
 * Ref or Handle values tell afterwards what is left.
 */
#include "core/Stage.h"

#include <algorithm>

#include "core/RectTransform.h"
#include "reflect/TypeInfo.h"
#include "runtime/Guard.h"

namespace ts {
namespace {
// Not owned. Set by the constructor, MakeCurrent, RunFrame, RunDesignFrame and Unload, and null
// again once the stage it points to is destroyed.
Stage* g_current = nullptr;

template <class F>
void RunHook(Component& c, const char* hook, F&& f) {
    Guarded(&c, c.type().name, hook, f);
}
}  // namespace

Stage* Stage::Current() { return g_current; }
void Stage::MakeCurrent() { g_current = this; }

Stage::Stage() {
    g_current = this;
    // Made with NewObject, so it is in objects_ but neither in roots_ nor marked isRoot_.
    // PropagateActive therefore never finds an active parent for what hangs below it, which keeps
    // templates inactive whatever their own activeSelf_ says.
    templateRoot_ = NewObject("(templates)", false);
    templateRoot_->activeSelf_ = false;
}

Stage::~Stage() {
    playing_ = false;  // no hooks while tearing down
    roots_.clear();
    objects_.clear();
    // Another stage may have become current since; that one must stay.
    if (g_current == this) g_current = nullptr;
}

// Gives the object storage only: no parent, no place in roots_, no hooks. Reparent must follow
// before the scene can see it.
GameObject* Stage::NewObject(std::string name, bool rect) {
    auto go = std::unique_ptr<GameObject>(new GameObject(*this, std::move(name), rect));
    // Taken before the push, so it is the slot the object is about to get. DestroyNow relies on it
    // to remove an object without searching, and keeps it right when it moves one.
    go->storeIndex_ = objects_.size();
    objects_.push_back(std::move(go));
    return objects_.back().get();
}

GameObject* Stage::CreateObject(std::string name, Transform* parent, bool rect) {
    GameObject* go = NewObject(std::move(name), rect);
    Reparent(*go, parent);
    return go;
}

GameObject* Stage::CreateTemplate(std::string name, bool rect) {
    return CreateObject(std::move(name), &templateRoot_->transform(), rect);
}

const std::vector<Transform*>& Stage::templates() const { return templateRoot_->transform().children(); }

// Gives roots_.size() for an object that is not a root.
size_t Stage::RootIndex(const GameObject& go) const {
    auto it = std::find(roots_.begin(), roots_.end(), &go.transform());
    return size_t(it - roots_.begin());
}

// Unlinks the object from roots_ or its parent, appends it as last child or last root, then
// settles activity and tells both parents. The links are complete before the first hook runs, so
// hooks see the new tree.
void Stage::Reparent(GameObject& go, Transform* parent) {
    Transform& t = go.transform();
    if (go.isRoot_) {
        roots_.erase(std::find(roots_.begin(), roots_.end(), &t));
        go.isRoot_ = false;
    }
    // Detach clears parent_, so the old parent is noted first. Both parents are held as Ref
    // because hooks run by PropagateActive may destroy them; ChildrenChanged accepts the null that
    // is then left.
    Ref<Transform> oldParent(t.parent_);
    t.Detach();
    if (parent) {
        t.parent_ = parent;
        parent->children_.push_back(&t);
    } else {
        roots_.push_back(&t);
        go.isRoot_ = true;
    }
    Ref<Transform> newParent(parent);
    PropagateActive(go);
    ChildrenChanged(oldParent.get());
    ChildrenChanged(newParent.get());
}

void Stage::ChildrenChanged(Transform* parent) {
    // Counted before the early return, so that changes among the roots (null parent) and changes
    // outside play and design time move the version too.
    ++sceneVersion_;
    if (!parent || !(playing_ || designing_)) return;
    GameObject& go = parent->gameObject();
    std::vector<Ref<Component>> comps;
    for (auto& c : go.components_)
        if (c->activeNow_ && Live(*c)) comps.emplace_back(c.get());
    for (const Ref<Component>& r : comps)
        if (Component* c = r.get()) RunHook(*c, "OnChildrenChanged", [&] { c->OnChildrenChanged(); });
}

// Recomputes activeInHierarchy_ from the object's own switch and its parent, then goes down.
// Example: switching off a parent turns an active child inactive but leaves the child's
// activeSelf_ true, so switching the parent on again brings the child back.
void Stage::PropagateActive(GameObject& go) {
    const Transform* p = go.transform().parent();
    // Without a parent, only a scene root counts as standing under something active; the template
    // root and a copy still being built do not.
    bool parentActive = p ? p->gameObject().activeInHierarchy_ : go.isRoot_;
    bool active = go.activeSelf_ && parentActive;
    // The activity of the children depends on this value and their own switches, so an unchanged
    // value ends the walk here.
    if (active == go.activeInHierarchy_) return;
    go.activeInHierarchy_ = active;
    ++sceneVersion_;
    if (playing_ || designing_) {
        // A hook may add or remove components or children: walk copies.
        std::vector<Component*> comps;
        comps.reserve(go.components_.size());
        for (auto& c : go.components_) comps.push_back(c.get());
        Ref<GameObject> self(&go);
        for (Component* c : comps)
            if (self && Live(*c)) RefreshComponent(*c);
        if (!self) return;
    }
    std::vector<Transform*> children = go.transform().children();
    for (Transform* c : children) PropagateActive(c->gameObject());
}

// Brings one component in line with its object's activity and its own switch. It can be called at
// any time: when the flags already agree, nothing runs.
void Stage::RefreshComponent(Component& c) {
    GameObject& go = c.gameObject();
    Ref<Component> self(&c);
    // Tests the object only, so a disabled component still gets OnCreate, while OnActivate waits
    // for its switch. The flag goes up before the hook, so a nested refresh cannot create it
    // twice.
    if (go.activeInHierarchy_ && !c.created_) {
        c.created_ = true;
        RunHook(c, "OnCreate", [&] { c.OnCreate(); });
        // OnCreate may have destroyed the component; c must not be touched then.
        if (!self) return;
    }
    bool run = go.activeInHierarchy_ && c.enabled;
    if (run && !c.activeNow_) {
        c.activeNow_ = true;
        AddToFrameList(c);
        // OnFirstFrame is left to StartPending. A component that was started before and is only
        // switched on again is not queued.
        if (!c.started_) startList_.push_back(c.handle());
        RunHook(c, "OnActivate", [&] { c.OnActivate(); });
    } else if (!run && c.activeNow_) {
        c.activeNow_ = false;
        RemoveFromFrameList(c);
        RunHook(c, "OnDeactivate", [&] { c.OnDeactivate(); });
        // Routines end with their object's activity, not with the component's switch.
        if (self && !go.activeInHierarchy_) scheduler_.StopAll(c);
    }
}

void Stage::AddToFrameList(Component& c) {
    // A component holds at most one slot, so a second call changes nothing.
    if (!c.overridesFrame_ || c.frameSlot_ != Component::kNoSlot) return;
    c.frameSlot_ = frameList_.size();
    frameList_.push_back(&c);
}

// Leaves a null instead of erasing: RunFrameUpdates may be in the middle of the list, and the
// frameSlot_ of later components must stay valid until it compacts.
void Stage::RemoveFromFrameList(Component& c) {
    if (c.frameSlot_ == Component::kNoSlot) return;
    frameList_[c.frameSlot_] = nullptr;
    c.frameSlot_ = Component::kNoSlot;
    frameListHoles_ = true;
}

void Stage::VisitActive(GameObject& go, const std::function<void(Component&)>& f) {
    // Hierarchy order: every component of an object, then its children. Hooks may add or remove
    // components or children: walk copies.
    if (!go.activeInHierarchy_) return;
    std::vector<Ref<Component>> comps;
    for (auto& c : go.components_) comps.emplace_back(c.get());
    for (const Ref<Component>& c : comps)
        if (c) f(*c.get());
    // Copied after the component calls, so children those calls added are visited too.
    std::vector<Ref<Transform>> children(go.transform().children().begin(), go.transform().children().end());
    for (const Ref<Transform>& t : children)
        if (t) VisitActive(t->gameObject(), f);
}

void Stage::Play() {
    if (playing_) return;
    if (designing_) {
        // What ran at design time ends there; playing starts everything from its creation.
        std::vector<Ref<Component>> live;
        for (auto& go : objects_)
            for (auto& c : go->components_)
                if (c->created_) live.emplace_back(c.get());
        // Two passes: while the OnDeactivate hooks run, the other components still carry their
        // created_ and started_ flags, and only then are all flags reset so that RefreshComponent
        // creates everything anew.
        for (const Ref<Component>& r : live) {
            Component* c = r.get();
            if (!c) continue;
            if (c->activeNow_) {
                c->activeNow_ = false;
                RemoveFromFrameList(*c);
                RunHook(*c, "OnDeactivate", [&] { c->OnDeactivate(); });
            }
        }
        for (const Ref<Component>& r : live)
            if (Component* c = r.get()) c->created_ = c->started_ = false;
        designing_ = false;
        // These handles were queued at design time; RefreshComponent queues the components again
        // below.
        startList_.clear();
    }
    playing_ = true;
    std::vector<Transform*> roots = roots_;
    // Objects built before play already have activeInHierarchy_ set, but their hooks were held
    // back. The visit makes up for that, with OnCreate and OnActivate of one component before the
    // next component's turn.
    for (Transform* t : roots) VisitActive(t->gameObject(), [&](Component& c) { RefreshComponent(c); });
}

void Stage::RunDesignFrame() {
    if (playing_) return;
    g_current = this;
    // Only the first design frame needs this visit. While designing_ is set, PropagateActive
    // refreshes live components as objects become active.
    if (!designing_) {
        designing_ = true;
        std::vector<Transform*> roots = roots_;
        for (Transform* t : roots)
            VisitActive(t->gameObject(), [&](Component& c) {
                if (Live(c)) RefreshComponent(c);
            });
    }
    StartPending();
    RunFrameUpdates();
    FlushDestroys();
    RunPhase(FramePhase::present);
}

bool Stage::SettingsEdited(Component& c) {
    if (playing_ || !designing_ || !c.type().runsAtDesignTime || !c.activeNow_) return false;
    Ref<Component> self(&c);
    // Raised before the call and read after it, so the answer is false only if something lowered
    // the flag while the hook ran.
    c.reactsToSettingsEdited_ = true;
    RunHook(c, "OnSettingsEdited", [&] { c.OnSettingsEdited(); });
    // A component that destroyed itself in the hook has reacted; the test of self comes first so
    // that its flag is not read.
    return !self || c.reactsToSettingsEdited_;
}

// Empties the scene in two passes, then drops what is still queued, and calls the services last,
// when the objects are gone. The template root stays, since DestroyNow refuses it.
void Stage::Unload() {
    MakeCurrent();
    // The first pass runs the last hooks; the second takes what they made, quietly.
    for (int pass = 0; pass < 2; ++pass) {
        // Collected first because DestroyNow changes roots_ and the template list; the Ref skips
        // objects that an earlier hook destroyed.
        std::vector<Ref<GameObject>> all;
        for (Transform* t : roots_) all.emplace_back(&t->gameObject());
        for (Transform* t : templates()) all.emplace_back(&t->gameObject());
        for (const Ref<GameObject>& r : all)
            if (GameObject* go = r.get()) DestroyNow(*go);
        // From here Live is false for every component, which is what silences the second pass.
        playing_ = designing_ = false;
    }
    scheduler_.Clear();
    frameList_.clear();
    frameListHoles_ = false;
    startList_.clear();
    destroyQueue_.clear();
    destroyComponentQueue_.clear();
    for (auto& f : unloads_) Guarded(nullptr, "engine service", f);
}

void Stage::OnUnload(std::function<void()> work) { unloads_.push_back(std::move(work)); }

void Stage::OnPhase(FramePhase phase, std::function<void()> work) { phases_[int(phase)].push_back(std::move(work)); }

void Stage::RunPhase(FramePhase phase) {
    auto it = phases_.find(int(phase));
    if (it == phases_.end()) return;
    for (auto& f : it->second) Guarded(nullptr, "engine service", f);
}

void Stage::StartPending() {
    if (startList_.empty()) return;
    // Components activated by these hooks start on the next frame.
    std::vector<Handle> list;
    // The swap leaves startList_ empty, so what these hooks activate is collected for later and
    // does not disturb the loop.
    list.swap(startList_);
    for (Handle h : list) {
        auto* c = static_cast<Component*>(Object::Resolve(h));
        // A component switched off before its first frame is dropped here. Its started_ is still
        // false, so the next activation queues it again.
        if (!c || c->started_ || !c->activeNow_) continue;
        c->started_ = true;
        RunHook(*c, "OnFirstFrame", [&] { c->OnFirstFrame(); });
    }
}

void Stage::RunFrameUpdates() {
    // Fixed at the start: components that hooks append wait for the next frame. The loop goes by
    // index because an append may reallocate the list.
    const size_t n = frameList_.size();
    for (size_t i = 0; i < n; ++i) {
        Component* c = frameList_[i];
        if (!c || !c->started_) continue;
        // A throwing OnFrame is reported and the loop goes on with the next component.
        try {
            c->OnFrame();
        } catch (...) {
            ReportCallbackFailure(std::current_exception(), c, c->type().name + ".OnFrame");
        }
        // A component that was removed during OnFrame has left null in its slot, so the comparison
        // must come before c is read. One whose overridesFrame_ is false after the call is not
        // called again.
        if (frameList_[i] == c && !c->overridesFrame_) RemoveFromFrameList(*c);
    }
    if (!frameListHoles_) return;
    size_t out = 0;
    // Closes the holes and keeps the order: [A, null, B] becomes [A, B], and B's frameSlot_ goes
    // from 2 to 1.
    for (Component* c : frameList_) {
        if (!c) continue;
        c->frameSlot_ = out;
        frameList_[out++] = c;
    }
    frameList_.resize(out);
    frameListHoles_ = false;
}

// The clock moves first so that the whole frame reads one time. Destruction is flushed after all
// updates and before present, so present works without the objects destroyed in this frame.
void Stage::RunFrame(double seconds) {
    g_current = this;
    if (!playing_) Play();
    clock_.Advance(seconds);
    RunPhase(FramePhase::input);
    StartPending();
    RunFrameUpdates();
    scheduler_.Tick();
    RunPhase(FramePhase::tweens);
    RunPhase(FramePhase::animation);
    FlushDestroys();
    RunPhase(FramePhase::present);
}

void Stage::Step(double seconds) {
    // Rounds to the nearest whole frame: 0.1 s gives 6, 0.02 s (1.2 frames) gives 1, and 0 s still
    // gives 1.
    int frames = std::max(1, int(seconds / kFixedStep + 0.5));
    for (int i = 0; i < frames; ++i) RunFrame(kFixedStep);
}

void Stage::Destroy(GameObject* go) {
    if (!go) return;
    if (!playing_) {
        DestroyNow(*go);
        return;
    }
    // One queue entry per object. The flag also makes FindByName pass over the object while it
    // waits.
    if (go->destroyPending_) return;
    go->destroyPending_ = true;
    destroyQueue_.push_back(go->handle());
}

void Stage::DestroyImmediate(GameObject* go) {
    if (go) DestroyNow(*go);
}

void Stage::Destroy(Component* c) {
    if (!c || dynamic_cast<Transform*>(c)) return;  // a transform goes with its object only
    if (!playing_) {
        RemoveComponentNow(*c);
        return;
    }
    destroyComponentQueue_.push_back(c->handle());
}

void Stage::FlushDestroys() {
    // Hooks run by the removals may queue more, so it repeats until both queues are empty. Handles
    // that no longer resolve are skipped, such as a component queued twice.
    while (!destroyQueue_.empty() || !destroyComponentQueue_.empty()) {
        std::vector<Handle> comps;
        comps.swap(destroyComponentQueue_);
        for (Handle h : comps)
            if (auto* c = static_cast<Component*>(Object::Resolve(h))) RemoveComponentNow(*c);
        std::vector<Handle> objs;
        objs.swap(destroyQueue_);
        for (Handle h : objs)
            if (auto* go = static_cast<GameObject*>(Object::Resolve(h))) DestroyNow(*go);
    }
}

// Runs the last hooks of a whole subtree without freeing or unlinking anything; DestroyNow does
// that afterwards.
void Stage::TearDown(GameObject& go) {
    // Children first, so that no hook of a child finds its parent already gone.
    std::vector<Transform*> children = go.transform().children();
    for (Transform* t : children) TearDown(t->gameObject());
    for (auto& c : go.components_) EndComponent(*c);
}

// OnDeactivate comes before OnDestroyed, and a component that was never created gets neither.
// Routines and delayed calls end even when hooks are held back.
void Stage::EndComponent(Component& c) {
    if (c.activeNow_) {
        c.activeNow_ = false;
        RemoveFromFrameList(c);
        if (Live(c)) RunHook(c, "OnDeactivate", [&] { c.OnDeactivate(); });
    }
    if (c.created_ && Live(c)) RunHook(c, "OnDestroyed", [&] { c.OnDestroyed(); });
    scheduler_.StopAll(c);
    scheduler_.CancelAllInvokes(c);
}

// Hooks first, with the tree still whole, then unlinking, then freeing, and last the notice to the
// parent, which no longer lists the object.
void Stage::DestroyNow(GameObject& go) {
    if (&go == templateRoot_) return;
    Ref<GameObject> self(&go);
    TearDown(go);
    if (!self) return;  // a hook destroyed it already
    Transform& t = go.transform();
    if (go.isRoot_) {
        roots_.erase(std::find(roots_.begin(), roots_.end(), &t));
        go.isRoot_ = false;
    }
    Ref<Transform> parent(t.parent_);
    t.Detach();
    // Free the subtree, deepest first.
    std::vector<GameObject*> subtree;
    std::function<void(GameObject&)> collect = [&](GameObject& g) {
        for (Transform* c : g.transform().children()) collect(c->gameObject());
        subtree.push_back(&g);
    };
    collect(go);
    for (GameObject* g : subtree) {
        // The children were freed just before, so these pointers must go before the object itself
        // does.
        g->transform().children_.clear();
        size_t i = g->storeIndex_;
        // Removal by swapping with the last: with [A, B, C, D], destroying B puts D in slot 1,
        // sets its storeIndex_ to 1 and frees B from the end.
        std::swap(objects_[i], objects_.back());
        objects_[i]->storeIndex_ = i;
        objects_.pop_back();
    }
    ChildrenChanged(parent.get());
}

void Stage::RemoveComponentNow(Component& c) {
    EndComponent(c);
    ++sceneVersion_;
    auto& v = c.gameObject().components_;
    // Searched only after EndComponent, whose hooks may have changed the vector. Erasing the entry
    // frees the component.
    auto it = std::find_if(v.begin(), v.end(), [&](const auto& p) { return p.get() == &c; });
    if (it != v.end()) v.erase(it);
}

// Inactive objects are found too. If several objects at the top level share the first name, each
// is tried until the rest of the path fits: with two roots "Device", "Device/Top" finds the one
// that has "Top".
GameObject* Stage::Find(std::string_view path) const {
    const std::vector<Transform*>* level = &roots_;
    if (!path.empty() && path.front() == '@') {
        path.remove_prefix(1);
        level = &templateRoot_->transform().children();
    }
    size_t slash = path.find('/');
    std::string_view first = path.substr(0, slash);
    for (Transform* t : *level) {
        if (t->gameObject().name != first) continue;
        if (slash == std::string_view::npos) return &t->gameObject();
        if (Transform* found = t->Find(path.substr(slash + 1))) return &found->gameObject();
    }
    return nullptr;
}

GameObject* Stage::FindActiveBelow(const std::vector<Transform*>& level, std::string_view name) {
    for (Transform* t : level) {
        GameObject& go = t->gameObject();
        // Skips the whole subtree, so nothing below an inactive or waiting object is found.
        if (!go.activeInHierarchy() || go.destroyPending_) continue;
        if (go.name == name) return &go;
        if (GameObject* found = FindActiveBelow(t->children(), name)) return found;
    }
    return nullptr;
}

GameObject* Stage::FindByName(std::string_view name) const { return FindActiveBelow(roots_, name); }

// Builds the copy unattached and without hooks, recording old and new handles in map and component
// pairs in pairs. Field values are left to Clone, because a field may refer to an object further
// on in the tree that has no copy yet.
GameObject* Stage::CloneTree(const GameObject& src, CloneMap& map,
                             std::vector<std::pair<const Component*, Component*>>& pairs) {
    auto* srcRect = dynamic_cast<const RectTransform*>(&src.transform());
    GameObject* dst = NewObject(src.name, srcRect != nullptr);
    dst->tag = src.tag;
    dst->activeSelf_ = src.activeSelf_;
    map.Add(src.handle(), dst->handle());
    map.Add(src.transform().handle(), dst->transform().handle());

    Transform& dt = dst->transform();
    const Transform& st = src.transform();
    if (srcRect) {
        auto& dr = static_cast<RectTransform&>(dt);
        dr.anchorMin_ = srcRect->anchorMin_;
        dr.anchorMax_ = srcRect->anchorMax_;
        dr.pivot_ = srcRect->pivot_;
        dr.anchoredPosition_ = srcRect->anchoredPosition_;
        dr.sizeDelta_ = srcRect->sizeDelta_;
    }
    dt.localPosition_ = st.localPosition_;
    dt.localRotation_ = st.localRotation_;
    dt.localScale_ = st.localScale_;

    // Starts at 1 because slot 0 is the transform, which NewObject has already made.
    for (size_t i = 1; i < src.components_.size(); ++i) {
        const Component& sc = *src.components_[i];
        // A type without a create function cannot be copied; the copy goes without that component.
        if (!sc.type().create) continue;
        std::unique_ptr<Component> dc = sc.type().create();
        dc->owner_ = dst;
        dc->enabled.on_ = sc.enabled.on_;
        map.Add(sc.handle(), dc->handle());
        pairs.emplace_back(&sc, dc.get());
        dst->components_.push_back(std::move(dc));
    }
    for (Transform* child : st.children()) {
        GameObject* dc = CloneTree(child->gameObject(), map, pairs);
        // Linked directly instead of through Reparent, so nothing activates while the copy is half
        // built. Child order is kept.
        dc->transform().parent_ = &dt;
        dt.children_.push_back(&dc->transform());
    }
    return dst;
}

GameObject* Stage::Clone(const GameObject& original, Transform* parent) {
    CloneMap map;
    std::vector<std::pair<const Component*, Component*>> pairs;
    GameObject* root = CloneTree(original, map, pairs);
    // Runs when the map is complete, so references between any two parts of the tree can be
    // redirected.
    for (const auto& pair : pairs) {
        const Component* src = pair.first;  // not a structured binding: lambdas of older compilers cannot use one
        Component* dst = pair.second;
        src->type().ForEachField([&](const TypeInfo& level, const FieldInfo& f) {
            f.copy(level.self(*dst), level.self(const_cast<Component&>(*src)), map);
        });
    }
    root->name = original.name + "(Clone)";
    // The first point where hooks can run: OnCreate and OnActivate see the copied fields and the
    // final name. A copied template becomes active here if its own switch is on and its new parent
    // is active.
    Reparent(*root, parent);
    if (auto* r = dynamic_cast<RectTransform*>(&root->transform())) r->Relayout();
    return root;
}

}  // namespace ts
