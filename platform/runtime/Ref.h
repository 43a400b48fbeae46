#pragma once
#include <stdexcept>
#include <string>
#include <type_traits>

#include "runtime/Object.h"

namespace ts {

// Raised when content dereferences an empty or destroyed reference. The engine catches it
// at the boundary of the one callback that met it and logs it; the frame goes on.
class MissingReference : public std::runtime_error {
public:
    explicit MissingReference(const std::string& what) : std::runtime_error(what) {}
};

class GameObject;
struct TypeInfo;

// Named as stage files name the type, not as the compiler mangles it.
[[noreturn]] void ThrowMissingReference(const char* typeName);
[[noreturn]] void ThrowMissingReference(const TypeInfo& type);

// A non-owning reference to an object the stage owns. `if (ref)` is the existence test: it
// turns false once the object is destroyed, without anyone clearing the reference.
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}  // NOLINT
    Ref(T* p) : handle_(p ? static_cast<const Object*>(p)->handle() : Handle{}) {}  // NOLINT
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const Ref<U>& o) : handle_(o.handle()) {}  // NOLINT

    // Empty unless h names a live object of type T.
    static Ref FromHandle(Handle h) { return Ref(dynamic_cast<T*>(Object::Resolve(h))); }

    // Null when empty or destroyed. A Ref is only ever made from a T, and a destroyed
    // object's slot changes generation, so the cast is exact.
    T* get() const { return static_cast<T*>(Object::Resolve(handle_)); }
    explicit operator bool() const { return get() != nullptr; }
    T* operator->() const { return &deref(); }
    T& operator*() const { return deref(); }

    Handle handle() const { return handle_; }
    bool empty() const { return handle_.index == 0; }
    bool operator==(const Ref& o) const { return handle_ == o.handle_; }
    bool operator==(const T* p) const { return get() == p; }

private:
    T& deref() const {
        T* p = get();
        if (!p) {
            if constexpr (requires { T::StaticType(); })
                ThrowMissingReference(T::StaticType());
            else
                ThrowMissingReference(std::is_same_v<T, GameObject> ? "GameObject" : "Object");
        }
        return *p;
    }
    Handle handle_;
};

}  // namespace ts
