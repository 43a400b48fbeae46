#pragma once
#include <exception>
#include <string>

#include "runtime/Log.h"
#include "runtime/Ref.h"

namespace ts {

// The boundary of one callback (an update, a hook, a routine step, a delayed call): a broken
// reference costs that callback and is logged with the object as context; the frame goes on.
void ReportCallbackFailure(std::exception_ptr error, const Object* context, std::string_view where);

template <class F>
bool Guarded(const Object* context, std::string_view where, F&& f) {
    try {
        f();
        return true;
    } catch (...) {
        ReportCallbackFailure(std::current_exception(), context, where);
        return false;
    }
}

// The same, with the place named by a type and one of its operations ("Morvane.Update"),
// joined only if it fails: nothing is built on the way in, every frame.
template <class F>
bool Guarded(const Object* context, std::string_view type, std::string_view operation, F&& f) {
    try {
        f();
        return true;
    } catch (...) {
        ReportCallbackFailure(std::current_exception(), context, std::string(type) + "." + std::string(operation));
        return false;
    }
}

}  // namespace ts
