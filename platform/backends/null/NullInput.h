#pragma once
#include <optional>
#include <string_view>
#include <unordered_map>

#include "input/PointerInput.h"

namespace ts {

class GameObject;
class Stage;

// The null backend's pointer, driven by tests and input scripts. Everything goes through
// PointerInput, the path a finger takes, and takes effect on the next frame.
class NullPointer {
public:
    static constexpr int kMouse = PointerInput::kMouse;

    explicit NullPointer(Stage& stage) : stage_(stage) {}
    static NullPointer& Of(Stage& stage);

    void Press(Vector2 screen, int id = kMouse);
    void Move(Vector2 screen, int id = kMouse);
    void Release(int id = kMouse);  // where the pointer is
    void Release(Vector2 screen, int id = kMouse);

    // World points go through the main camera; false, and nothing happens, without one.
    bool PressWorld(Vector3 world, int id = kMouse);
    bool MoveWorld(Vector3 world, int id = kMouse);

    // Where an object shows on the screen: a UI rectangle's centre; for a scene object its
    // collider's centre, or its position, through the main camera. Paths as Stage::Find takes them.
    std::optional<Vector2> ScreenPointOf(std::string_view path) const;
    std::optional<Vector2> ScreenPointOf(const GameObject& go) const;
    // False, and nothing happens, when the object does not exist or cannot be seen.
    bool PressOn(std::string_view path, int id = kMouse);
    bool MoveTo(std::string_view path, int id = kMouse);

private:
    std::optional<Vector2> ThroughCamera(Vector3 world) const;
    PointerInput& pointers() const;

    Stage& stage_;
    std::unordered_map<int, Vector2> last_;
};

// Installs the stage's pointer input and the null pointer that drives it.
void InstallNullInput(Stage& stage);

}  // namespace ts
