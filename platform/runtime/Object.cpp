#include "runtime/Object.h"

namespace ts {
namespace {
struct Slot {
    Object* object = nullptr;
    uint32_t generation = 1;
};

// One table for the process: handles stay meaningful across stages, and a handle from a
// torn-down stage simply tests false.
struct Table {
    std::vector<Slot> slots{Slot{}};
    std::vector<uint32_t> free;
};

Table& table() {
    static Table t;
    return t;
}
}  // namespace

Object::Object() {
    Table& t = table();
    uint32_t index;
    if (!t.free.empty()) {
        index = t.free.back();
        t.free.pop_back();
    } else {
        index = static_cast<uint32_t>(t.slots.size());
        t.slots.emplace_back();
    }
    t.slots[index].object = this;
    handle_ = {index, t.slots[index].generation};
}

Object::~Object() {
    Table& t = table();
    Slot& s = t.slots[handle_.index];
    s.object = nullptr;
    ++s.generation;
    t.free.push_back(handle_.index);
}

Object* Object::Resolve(Handle h) {
    Table& t = table();
    if (h.index == 0 || h.index >= t.slots.size()) return nullptr;
    const Slot& s = t.slots[h.index];
    return s.generation == h.generation ? s.object : nullptr;
}

}  // namespace ts
