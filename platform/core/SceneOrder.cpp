#include "core/SceneOrder.h"

namespace ts {

bool SceneOrderKey(const Stage& stage, const Component& c, std::vector<uint32_t>& key) {
    const GameObject& go = c.gameObject();
    if (!c.enabled || &go.stage() != &stage) return false;
    const size_t from = key.size();
    const auto& comps = go.components();
    const auto self = std::find_if(comps.begin(), comps.end(), [&](const auto& p) { return p.get() == &c; });
    key.push_back(uint32_t(self - comps.begin()));
    key.push_back(0);  // below any child's place: an object's components come before its children
    // Up to a root, each object's place among its siblings (one past it); built backwards.
    for (const GameObject* at = &go;;) {
        if (!at->activeInHierarchy()) break;
        const Transform* parent = at->transform().parent();
        const std::vector<Transform*>& level = parent ? parent->children() : stage.roots();
        const auto place = std::find(level.begin(), level.end(), &at->transform());
        if (place == level.end()) break;  // no root of this scene: a template
        key.push_back(uint32_t(place - level.begin()) + 1);
        if (!parent) {
            std::reverse(key.begin() + long(from), key.end());
            return true;
        }
        at = &parent->gameObject();
    }
    key.resize(from);
    return false;
}

}  // namespace ts
