#pragma once
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace ts {

class Stage;

struct StageLoadResult {
    bool loaded = false;                // false: nothing usable (no file, broken JSON, wrong shape)
    std::vector<std::string> errors;    // "file: /json/pointer: message", each also logged
    std::vector<std::string> warnings;  // the same form: loaded, but not as written
};

// Reads <folder>/stage.json into `stage` (at design time: no hooks run until Play) and makes
// the folder the stage's resource root. The format is described in docs/stage-format.md.
StageLoadResult LoadStage(Stage& stage, const std::filesystem::path& folder);

// The same from text; `file` names it in messages.
StageLoadResult LoadStageText(Stage& stage, std::string_view text, const std::string& file,
                              const std::filesystem::path& folder);

}  // namespace ts
