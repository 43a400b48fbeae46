#pragma once
#include <filesystem>
#include <string>
#include <vector>

namespace ts {

class Stage;

struct ReloadRequest {
    bool design = false;  // the stage is being designed: it is not played after a rebuild
    // Design: the stage.json text the stage shows, when nothing else of the stage changed since;
    // then an edit of field values only goes to the components in place, each getting its
    // settings-edited call, where they all react to one.
    const std::string* shown = nullptr;
};

struct ReloadResult {
    bool reloaded = false;              // false: the stage goes on as it was
    size_t edited = 0;                  // design: components that took the edit in place, without a rebuild
    std::string text;                   // stage.json as read and loaded
    std::vector<std::string> errors;    // "file: /json/pointer: message", as a run logs them
    std::vector<std::string> warnings;  // the same form; they do not stop a reload
};

// Loads the stage folder's files into a stage of their own first, so that a file with errors
// never costs the running stage: only when they load without an error is `stage` unloaded and
// loaded from them (stage.json read once, each asset decoded once, by the first load), then
// played. Everything the loads log is kept in the result, not written to the log.
ReloadResult ReloadStage(Stage& stage, const std::filesystem::path& folder, const ReloadRequest& request = {});

}  // namespace ts
