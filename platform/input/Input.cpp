/*
 * Answers polling calls from the current stage's PointerInput; with no current stage or no pointer
 * service installed, buttons read as up and the position as zero, so callers need no check of
 * their own.
 */
#include "input/Input.h"

#include "core/Stage.h"
#include "input/PointerInput.h"

namespace ts {
namespace {
const PointerInput* Pointers() {
    Stage* s = Stage::Current();
    return s ? PointerInput::Of(*s) : nullptr;
}
}  // namespace

bool Input::GetMouseButtonDown(int button) {
    const PointerInput* p = Pointers();
    return button == 0 && p && p->pressedThisFrame();
}

bool Input::GetMouseButtonUp(int button) {
    const PointerInput* p = Pointers();
    return button == 0 && p && p->releasedThisFrame();
}

bool Input::GetMouseButton(int button) {
    const PointerInput* p = Pointers();
    return button == 0 && p && p->held();
}

Vector3 Input::mousePosition() {
    const PointerInput* p = Pointers();
    return p ? Vector3(p->position()) : Vector3{};
}

}  // namespace ts
