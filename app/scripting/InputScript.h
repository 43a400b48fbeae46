#pragma once
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "math/Vector.h"

namespace ts {

// Where a pointer step acts: on a scene object or UI control by its object path (the point
// where it shows on the screen), or at a world or screen position.
struct ScriptTarget {
    enum class Kind { object, world, screen };
    Kind kind = Kind::object;
    std::string path;
    Vector3 point;  // world units, or screen pixels with the origin bottom-left
};

// One step of an input script (docs/input-script.md), at its time on the stage clock.
struct ScriptStep {
    enum class Kind { press, move, release, click, drag, back, expect, seed };
    Kind kind = Kind::press;
    int line = 0;
    std::string text;       // the step as written, for messages
    double time = 0;        // stage seconds
    bool hasTarget = true;  // a release may go without: it lifts where the pointer is
    ScriptTarget target;
    ScriptTarget to;      // drag
    double duration = 0;  // drag, seconds
    std::string field;    // expect: "Type.field" or "Object/Path:Type.field"
    nlohmann::json expected;
    uint64_t seed = 0;  // seed: the shared random source starts over from it
    bool equal = true;  // expect: == (or !=)
};

struct InputScript {
    std::string file;
    std::vector<ScriptStep> steps;
    double end = 0;  // stage seconds when the last step is over
};

// The bounds of a script (docs/input-script.md), far beyond any road's.
inline constexpr size_t kMaxScriptLines = 100'000;
inline constexpr size_t kMaxScriptSteps = 20'000;
inline constexpr size_t kMaxScriptLineBytes = 4096;

// False, with "FILE:LINE: problem" in `error`, for a script that does not follow the format or
// goes beyond its bounds.
bool ParseInputScript(std::string_view text, const std::string& file, InputScript& out, std::string& error);
bool LoadInputScript(const std::filesystem::path& file, InputScript& out, std::string& error);

}  // namespace ts
