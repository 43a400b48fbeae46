#pragma once
#include <optional>
#include <string>

#include "scripting/InputScript.h"
#include "math/Vector.h"

namespace ts {

class NullPointer;
class Stage;

// "2.500 s", for messages.
std::string FormatSeconds(double seconds);

// Plays an input script on a stage through the pointer path a finger takes (pointer 1), the
// same on a window and headless. The host calls Play before each frame with the stage time.
class ScriptPlayer {
public:
    static constexpr int kFinger = 1;

    ScriptPlayer(Stage& stage, InputScript script);
    ~ScriptPlayer();
    ScriptPlayer(const ScriptPlayer&) = delete;
    ScriptPlayer& operator=(const ScriptPlayer&) = delete;

    // Plays every step due by `now` (stage seconds). False once a step failed: failure() says
    // which, and why.
    bool Play(double now);
    // One step more, due no earlier than the last: for a player that makes its steps as it goes.
    void Append(ScriptStep step);
    bool done() const { return next_ >= script_.steps.size() && !drag_; }
    const std::string& failure() const { return failure_; }
    // The first step not played, for a run that ends before the script does.
    const ScriptStep* pending() const { return next_ < script_.steps.size() ? &script_.steps[next_] : nullptr; }
    double end() const { return script_.end; }

private:
    struct Drag {
        Vector2 from, to;  // screen pixels
        double start, duration;
    };
    bool Run(const ScriptStep& step);
    std::optional<Vector2> ScreenPoint(const ScriptStep& step, const ScriptTarget& target);
    bool Fail(const ScriptStep& step, const std::string& why);
    void MoveDrag(double now);

    Stage& stage_;
    NullPointer& pointer_;
    InputScript script_;
    size_t next_ = 0;
    std::optional<Drag> drag_;
    std::string failure_;
    nlohmann::json heard_ = nlohmann::json::array();  // clips started since the last `expect heard`
};

}  // namespace ts
