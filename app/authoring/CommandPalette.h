#pragma once
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "authoring/DesignCommands.h"
#include "runtime/Ref.h"
#include "math/Vector.h"

namespace ts {

class Canvas;
class GameObject;
class Stage;
class Transform;

// The design mode's command palette, drawn over the stage by a canvas of its own (objects made
// for the moment, never saved). A button at the top says the stage is being designed and opens
// it (so does F2); it lists the design-time commands of the objects on the stage, one row each
// with the command's label, its object and its operation. A tap or Enter runs one; the lines it
// logged show below the list. Arrow keys move, Page Up and Down turn pages, Escape or the back
// button closes it. Rows are at least 48 pixels high on every phone and tablet.
class CommandPalette {
public:
    // Runs a command; what it returns (the save's message, say) shows with its log lines.
    using Runner = std::function<std::string(const DesignCommand&)>;

    CommandPalette(Stage& stage, Runner run);
    ~CommandPalette();
    CommandPalette(const CommandPalette&) = delete;
    CommandPalette& operator=(const CommandPalette&) = delete;

    // A key pressed in the window, by its name: "F2", "Up", "Down", "Return", "Escape", ...
    void Key(std::string_view key);
    // Once a frame, before the design frame: the pointer's taps, then what it shows.
    void Frame();
    bool isOpen() const { return open_; }
    // The command selected, and the commands the list shows: `page()` of them from `first()`.
    size_t selected() const { return selected_; }
    size_t first() const { return first_; }
    size_t page() const { return page_; }

private:
    struct Box {  // canvas units, from the bottom-left
        float x = 0, y = 0, w = 0, h = 0;
        bool Contains(Vector2 p) const { return p.x >= x && p.x < x + w && p.y >= y && p.y < y + h; }
    };
    static constexpr int kMoreAbove = -1, kMoreBelow = -2;

    void Open(bool on);
    void Tap(Vector2 at);
    void Run(size_t index);
    void Move(long by);
    void Turn(long pages);  // Page Up and Down: the view and the selection a page on
    void Build();
    Transform& Rect(Transform& parent, const char* name, Box box);
    void Fill(Transform& parent, Box box, float r, float g, float b, float a);
    void Label(Transform& parent, const std::string& text, Box box, int size, bool bold, float grey);

    Stage& stage_;
    Runner run_;
    Ref<GameObject> root_;
    Ref<Canvas> canvas_;
    std::vector<DesignCommand> commands_;
    std::vector<std::string> status_;  // what the last command said
    bool open_ = false, dirty_ = true;
    size_t selected_ = 0, first_ = 0, page_ = 1;  // page_: command rows the list shows
    Vector2 builtFor_;                             // screen pixels
    Box button_, close_;
    std::vector<std::pair<Box, int>> rows_;  // a command's index, or kMoreAbove / kMoreBelow
};

}  // namespace ts
