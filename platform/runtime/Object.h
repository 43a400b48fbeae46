#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace ts {

// A handle to a live engine object: a slot in the process-wide object table plus the
// generation the slot had when the object took it. Destroying an object bumps the
// generation, so every handle to it tests false afterwards without being touched.
struct Handle {
    uint32_t index = 0;  // 0 is never a live slot
    uint32_t generation = 0;
    bool operator==(const Handle&) const = default;
};

class Object {
public:
    Object();
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    Handle handle() const { return handle_; }
    // The name a log message about this object carries, kept for when the object is gone.
    virtual std::string LogName() const { return {}; }
    static Object* Resolve(Handle h);

private:
    Handle handle_;
};

}  // namespace ts
