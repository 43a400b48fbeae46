#pragma once
#include <algorithm>
#include <cstdint>
#include <vector>

#include "core/Stage.h"

namespace ts {

// Every T that exists, in any stage, scene or template: a T holds one of these as a member, so
// that it is listed from its making to its end. Lists of T in a scene are sorted out of it
// instead of walking the whole scene. Frame thread; a T is given its object as it is made.
template <class T>
class Instances {
public:
    explicit Instances(T* self) : self_(self) { All().push_back(self); }
    ~Instances() {
        std::vector<T*>& all = All();
        all.erase(std::find(all.begin(), all.end(), self_));
    }
    Instances(const Instances&) = delete;
    Instances& operator=(const Instances&) = delete;

    static const std::vector<T*>& all() { return All(); }

private:
    static std::vector<T*>& All() {
        static std::vector<T*>& all = *new std::vector<T*>;  // outlives components ended at exit
        return all;
    }
    T* self_;
};

// Appends to `key` where `c` stands in the hierarchy order of its stage's scene (each object's
// components, then its children), so that keys compare as the order does; false, with `key`
// as it was, when `c` is not an active, switched-on component of `stage`'s scene.
bool SceneOrderKey(const Stage& stage, const Component& c, std::vector<uint32_t>& key);

}  // namespace ts
