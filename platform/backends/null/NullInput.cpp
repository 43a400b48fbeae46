/*
 * Turns calls from tests into pointer events: a screen point, world point or object path becomes a
 * screen position, which is kept in last_ per pointer id and handed to the stage's PointerInput.
 * World points and scene objects go through the main camera. When no position can be found, the
 * helpers send nothing and return false.
 */
#include "backends/null/NullInput.h"

#include "core/RectTransform.h"
#include "core/Stage.h"
#include "input/Collider2D.h"
#include "render/Camera.h"
#include "ui/Canvas.h"

namespace ts {

NullPointer& NullPointer::Of(Stage& stage) {
    // Created on first use and then shared, so last_ carries over between calls on the same stage.
    if (NullPointer* p = stage.service<NullPointer>()) return *p;
    return stage.SetService(std::make_unique<NullPointer>(stage));
}

PointerInput& NullPointer::pointers() const { return PointerInput::Install(stage_); }

void NullPointer::Press(Vector2 screen, int id) {
    last_[id] = screen;
    pointers().Press(id, screen);
}

void NullPointer::Move(Vector2 screen, int id) {
    last_[id] = screen;
    pointers().Move(id, screen);
}

// An id not pressed or moved before gets a new value-initialised entry from operator[], and the
// release goes there.
void NullPointer::Release(int id) { Release(last_[id], id); }

void NullPointer::Release(Vector2 screen, int id) {
    last_[id] = screen;
    pointers().Release(id, screen);
}

std::optional<Vector2> NullPointer::ThroughCamera(Vector3 world) const {
    const Camera* cam = Camera::MainOf(stage_);
    if (!cam) return std::nullopt;
    Vector3 s = cam->WorldToScreenPoint(world);
    return Vector2{s.x, s.y};
}

bool NullPointer::PressWorld(Vector3 world, int id) {
    std::optional<Vector2> s = ThroughCamera(world);
    if (s) Press(*s, id);
    return s.has_value();
}

bool NullPointer::MoveWorld(Vector3 world, int id) {
    std::optional<Vector2> s = ThroughCamera(world);
    if (s) Move(*s, id);
    return s.has_value();
}

std::optional<Vector2> NullPointer::ScreenPointOf(std::string_view path) const {
    GameObject* go = stage_.Find(path);
    if (!go) return std::nullopt;
    return ScreenPointOf(*go);
}

std::optional<Vector2> NullPointer::ScreenPointOf(const GameObject& go) const {
    auto* rect = dynamic_cast<RectTransform*>(&go.transform());
    // Both conditions matter: a RectTransform with no Canvas at or above it is placed through the
    // camera like a scene object.
    if (rect && go.GetComponentInParent<Canvas>()) {
        Vector3 p = rect->TransformPoint(rect->rect().center());  // canvas space is screen pixels
        return Vector2{p.x, p.y};
    }
    const auto* collider = go.GetComponent<Collider2D>();
    // The collider comes first because its centre can lie away from the object's position.
    return ThroughCamera(collider ? collider->worldCenter() : go.transform().position());
}

bool NullPointer::PressOn(std::string_view path, int id) {
    std::optional<Vector2> s = ScreenPointOf(path);
    if (s) Press(*s, id);
    return s.has_value();
}

bool NullPointer::MoveTo(std::string_view path, int id) {
    std::optional<Vector2> s = ScreenPointOf(path);
    if (s) Move(*s, id);
    return s.has_value();
}

void InstallNullInput(Stage& stage) {
    PointerInput::Install(stage);
    NullPointer::Of(stage);
}

}  // namespace ts
