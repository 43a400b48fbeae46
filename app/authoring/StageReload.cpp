/*
 * Replaces a live stage's content from its folder without letting a bad file cost the running
 * stage. The text is first loaded into a trial stage; only if that logs no error is the live stage
 * changed, either field by field in place or by an unload and a load of the same text. The trial
 * has to live until its resources have been adopted, so its scope ends after that step and before
 * the second load.
 */
#include "authoring/StageReload.h"

#include "authoring/SettingsEdits.h"
#include "anim/Animators.h"
#include "content/FileCheck.h"
#include "content/Resources.h"
#include "content/StageLoader.h"
#include "core/Stage.h"
#include "reflect/JsonText.h"
#include "runtime/Log.h"

namespace ts {
namespace {

void Keep(const LogCapture& log, ReloadResult& into) {
    for (const LogEntry& e : log.entries()) {
        if (e.level == LogLevel::warning) into.warnings.push_back(e.message);
        else if (e.level != LogLevel::info) into.errors.push_back(e.message);
    }
}

// Warnings do not count, so a stage that loads with nothing worse is still taken.
bool Clean(const LogCapture& log) { return log.Count(LogLevel::error) + log.Count(LogLevel::exception) == 0; }

// At design time, the edit taken in place when it is one of field values only that every edited
// component reacts to; nothing is changed when it is not.
bool EditInPlace(Stage& stage, const std::string& shown, const std::string& text, const std::string& file,
                 const std::filesystem::path& folder, ReloadResult& result) {
    nlohmann::json before, after;
    std::string error;
    SettingsEdits edits;
    if (!ParseJson(shown, before, error) || !ParseJson(text, after, error) || !edits.Find(stage, before, after))
        return false;
    // By now the values have been loaded into the components, so after a false the caller has to
    // go on to the rebuild.
    if (!edits.Apply(stage, file, folder)) return false;
    result.edited = edits.count();
    return true;
}

}  // namespace

ReloadResult ReloadStage(Stage& stage, const std::filesystem::path& folder, const ReloadRequest& request) {
    ReloadResult result;
    const std::filesystem::path path = folder / "stage.json";
    const std::string file = path.string();
    if (std::string problem = ReadWholeFile(path, result.text); !problem.empty()) {
        result.errors.push_back(file + ": " + problem);
        return result;
    }
    Resources* live = Resources::Of(stage);
    LogCapture log;
    {
        Stage trial;
        Resources& resources = Resources::Install(trial);
        if (live) resources.CopyDecoders(*live);
        Animators::Install(trial);  // after the copy: its controller decoder reads into `trial`
        const bool loaded = LoadStageText(trial, result.text, file, folder).loaded;
        // Done before the result is tested, so that the live stage is current again on the failing
        // way out too.
        stage.MakeCurrent();
        if (!loaded || !Clean(log)) {
            Keep(log, result);
            return result;
        }
        log.Clear();  // what the stage's own load says is kept
        if (request.design && request.shown) {
            const bool edited = EditInPlace(stage, *request.shown, result.text, file, folder, result);
            Keep(log, result);
            if (edited) {
                result.reloaded = true;
                return result;
            }
            // The rebuild loads the same text and logs its own messages; those of the attempt in
            // place would mix with them.
            log.Clear();
            result.errors.clear();
            result.warnings.clear();
        }
        stage.Unload();
        if (live) live->Adopt(resources);
    }
    const StageLoadResult loaded = LoadStageText(stage, result.text, file, folder);
    Keep(log, result);
    result.reloaded = loaded.loaded;
    if (loaded.loaded && !request.design) stage.Play();
    return result;
}

}  // namespace ts
