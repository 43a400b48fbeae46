#pragma once
#include <filesystem>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace ts {

class Stage;
struct TypeInfo;

// Objects nest no deeper than this: far beyond any real stage, and every walk of the scene
// (activation, drawing, cloning, destruction) recurses over it. Deeper lists are left out.
inline constexpr int kMaxObjectDepth = 256;
// The other bounds of a stage (docs/stage-format.md): each far beyond the demo's, each what
// keeps a hostile file's load short and small. Beyond them the rest is left out, with an error.
inline constexpr size_t kMaxObjects = 20'000;     // in the scene and the templates together
inline constexpr size_t kMaxChildren = 2'000;     // in one list of objects
inline constexpr size_t kMaxComponents = 100;     // on one object

struct StageLoadResult {
    bool loaded = false;                // false: nothing usable (no file, broken JSON, wrong shape)
    std::vector<std::string> errors;    // "file: /json/pointer: message", each also logged
    std::vector<std::string> warnings;  // the same form: loaded, but not as written
};

// Reads <folder>/stage.json into `stage` (at design time: no hooks run until Play) and makes
// the folder the stage's resource root. The format is described in docs/stage-format.md.
StageLoadResult LoadStage(Stage& stage, const std::filesystem::path& folder);

// Which entries of a stage file's lists become an object or a component of the stage; the loader
// reports the others and leaves them out. For tools that follow a file alongside its stage.
bool LoadsAsObject(const nlohmann::json& entry);
const TypeInfo* LoadsAsComponent(const nlohmann::json& entry);  // its type, or null

// The same from text; `file` names it in messages.
StageLoadResult LoadStageText(Stage& stage, std::string_view text, const std::string& file,
                              const std::filesystem::path& folder);

}  // namespace ts
