/*
 * Reloads in two loads: a trial stage reads the folder first, and if that goes well its resources
 * are handed to the running stage, which is then unloaded and loaded from the same folder. One log
 * capture spans both loads and fills the result.
 */
#include "StageReload.h"

#include "anim/Animators.h"
#include "content/Resources.h"
#include "content/StageLoader.h"
#include "core/Stage.h"
#include "runtime/Log.h"

namespace ts {
namespace {

void Keep(const LogCapture& log, ReloadResult& into) {
    for (const LogEntry& e : log.entries()) {
        if (e.level == LogLevel::warning) into.warnings.push_back(e.message);
        else if (e.level != LogLevel::info) into.errors.push_back(e.message);
    }
}

}  // namespace

ReloadResult ReloadStage(Stage& stage, const std::filesystem::path& folder, bool play) {
    ReloadResult result;
    Resources* live = Resources::Of(stage);
    LogCapture log;
    {
        Stage trial;
        Resources& resources = Resources::Install(trial);
        if (live) resources.CopyDecoders(*live);
        Animators::Install(trial);  // after the copy: its controller decoder reads into `trial`
        const StageLoadResult loaded = LoadStage(trial, folder);
        // Being loaded is not enough: a single logged error or exception also turns the files
        // down.
        const bool good = loaded.loaded && log.Count(LogLevel::error) + log.Count(LogLevel::exception) == 0;
        if (!good) {
            Keep(log, result);
            stage.MakeCurrent();
            return result;
        }
        log.Clear();  // the second load says it again
        stage.Unload();
        // The hand-over has to happen inside this block, while the trial that the resources were
        // installed in still exists.
        if (live) live->Adopt(resources);
    }
    const StageLoadResult loaded = LoadStage(stage, folder);
    Keep(log, result);
    result.reloaded = loaded.loaded;
    if (loaded.loaded && play) stage.Play();
    return result;
}

}  // namespace ts
