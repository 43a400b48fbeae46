#pragma once
#include <string>
#include <vector>

namespace ts {

class Stage;

// The messages of a stage whose files have errors, drawn over it: a dark panel at the top of
// the screen, above every canvas of the stage, that lets presses through to the stage under it.
// It is a canvas of the stage's own, so any backend draws it, and it goes with the scene when
// the stage is unloaded.
class ProblemsOverlay {
public:
    static void Show(Stage& stage, const std::string& title, const std::vector<std::string>& lines);
    static void Hide(Stage& stage);
    static constexpr const char* kName = "(stage problems)";  // its root object
};

}  // namespace ts
