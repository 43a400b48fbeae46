#pragma once
#include <algorithm>
#include <cstdint>
#include <vector>

#include "core/SceneOrder.h"

namespace ts {

// The active, switched-on components of type T in a stage, in hierarchy order (as ForEachActive
// visits them), listed again only once the stage's scene has changed: a pointer event over an
// unchanged scene looks at none of it, and a change costs a sort of the stage's T, not a walk.
template <class T>
class SceneComponents {
public:
    const std::vector<T*>& Of(const Stage& stage) {
        if (stage_ != &stage || version_ != stage.sceneVersion()) {
            keys_.clear();
            found_.clear();
            for (T* t : Instances<T>::all()) {
                const size_t from = keys_.size();
                if (SceneOrderKey(stage, *t, keys_)) found_.push_back({t, from, keys_.size() - from});
            }
            std::sort(found_.begin(), found_.end(), [&](const Found& a, const Found& b) {
                const uint32_t* ka = keys_.data() + a.from;
                const uint32_t* kb = keys_.data() + b.from;
                return std::lexicographical_compare(ka, ka + a.size, kb, kb + b.size);
            });
            list_.clear();
            for (const Found& f : found_) list_.push_back(f.t);
            stage_ = &stage;
            version_ = stage.sceneVersion();
        }
        return list_;
    }

private:
    struct Found {
        T* t;
        size_t from, size;  // its key in keys_
    };
    const Stage* stage_ = nullptr;
    uint64_t version_ = 0;
    std::vector<T*> list_;
    std::vector<uint32_t> keys_;
    std::vector<Found> found_;
};

}  // namespace ts
