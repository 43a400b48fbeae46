#pragma once
#include "core/Stage.h"

namespace ts {

// Visits `root` and every object below it that is active in the scene, depth first in child
// order, the order in which a stage file lists them. `visit(GameObject&)` returns false to
// leave out the object's children.
template <class F>
void ForEachActiveObject(Transform& root, F&& visit) {
    GameObject& go = root.gameObject();
    if (!go.activeInHierarchy() || !visit(go)) return;
    const auto& children = root.children();
    for (size_t i = 0; i < children.size(); ++i) ForEachActiveObject(*children[i], visit);
}

template <class F>
void ForEachActiveObject(const Stage& stage, F&& visit) {
    const auto& roots = stage.roots();
    for (size_t i = 0; i < roots.size(); ++i) ForEachActiveObject(*roots[i], visit);
}

// Every active, switched-on component of type T, in the same order.
template <class T, class F>
void ForEachActive(const Stage& stage, F&& f) {
    ForEachActiveObject(stage, [&](GameObject& go) {
        for (const auto& c : go.components())
            if (auto* t = dynamic_cast<T*>(c.get()); t && c->enabled) f(*t);
        return true;
    });
}

}  // namespace ts
