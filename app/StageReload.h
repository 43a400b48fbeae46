#pragma once
#include <filesystem>
#include <string>
#include <vector>

namespace ts {

class Stage;

struct ReloadResult {
    bool reloaded = false;              // false: the stage goes on as it was
    std::vector<std::string> errors;    // "file: /json/pointer: message", as a run logs them
    std::vector<std::string> warnings;  // the same form; they do not stop a reload
};

// Loads the stage folder's files into a stage of their own first, so that a file with errors
// never costs the running stage: only when they load without an error is `stage` unloaded and
// loaded from them (each asset decoded once, by the first load), then played (unless `play` is
// false: design mode). Everything the loads log is kept in the result, not written to the log.
ReloadResult ReloadStage(Stage& stage, const std::filesystem::path& folder, bool play = true);

}  // namespace ts
