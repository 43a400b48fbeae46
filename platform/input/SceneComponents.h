#pragma once
#include <cstdint>
#include <vector>

#include "render/SceneWalk.h"

namespace ts {

// The active, switched-on components of type T in a stage, in hierarchy order (as ForEachActive
// visits them), walked for again only once the stage's scene has changed: a pointer event over an
// unchanged scene walks none of it.
template <class T>
class SceneComponents {
public:
    const std::vector<T*>& Of(const Stage& stage) {
        if (stage_ != &stage || version_ != stage.sceneVersion()) {
            list_.clear();
            ForEachActive<T>(stage, [&](T& t) { list_.push_back(&t); });
            stage_ = &stage;
            version_ = stage.sceneVersion();
        }
        return list_;
    }

private:
    const Stage* stage_ = nullptr;
    uint64_t version_ = 0;
    std::vector<T*> list_;
};

}  // namespace ts
