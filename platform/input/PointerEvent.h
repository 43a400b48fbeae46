#pragma once
#include "core/GameObject.h"
#include "math/Vector.h"
#include "runtime/Ref.h"

namespace ts {

// One pointer (the mouse, or one finger) as an event handler sees it.
struct PointerEvent {
    int pointerId = 0;
    Vector2 position;        // screen pixels, origin bottom-left, y up
    Vector2 pressPosition;   // where this pointer went down
    Vector2 delta;           // drag: since the previous drag event, or since the press for the first
    Ref<GameObject> hit;     // what the hit-testers find under the pointer now; empty for nothing
    bool dragStart = false;  // drag: the first drag event of this press
};

// Components implement the interfaces for the events they want. An event goes to the object
// the hit-testers found or to its nearest ancestor with an active, switched-on handler for it,
// and there to every such handler.
class PointerPressHandler {
public:
    virtual ~PointerPressHandler() = default;
    virtual void OnPointerDown(const PointerEvent& e) = 0;
};

// The release goes to the handler found when the pointer went down, wherever it is now.
class PointerReleaseHandler {
public:
    virtual ~PointerReleaseHandler() = default;
    virtual void OnPointerUp(const PointerEvent& e) = 0;
};

// Press and release on the same handler, with no drag taken in between.
class PointerClickHandler {
public:
    virtual ~PointerClickHandler() = default;
    virtual void OnPointerClick(const PointerEvent& e) = 0;
};

// Each move of a held pointer once it has gone further than the drag threshold from where it
// went down, to the handler found at the press.
class PointerDragHandler {
public:
    virtual ~PointerDragHandler() = default;
    virtual void OnDrag(const PointerEvent& e) = 0;
};

// The pointer came over the object (or one of its children), held or not.
class PointerEnterHandler {
public:
    virtual ~PointerEnterHandler() = default;
    virtual void OnPointerEnter(const PointerEvent& e) = 0;
};

class PointerExitHandler {
public:
    virtual ~PointerExitHandler() = default;
    virtual void OnPointerExit(const PointerEvent& e) = 0;
};

}  // namespace ts
