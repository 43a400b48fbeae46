#pragma once
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "authoring/DesignCommands.h"
#include "authoring/StageWatch.h"
#include "host/Options.h"
#include "measure/BusyLog.h"
#include "measure/FrameStats.h"
#include "scripting/Monkey.h"
#include "scripting/ScriptPlayer.h"
#include "core/Stage.h"
#include "render/DrawList.h"

namespace ts {

class CommandPalette;
class Recorder;
class SdlBackend;
class StageSave;

// The program's host: it owns the stage and the backend, and runs one frame per call, so that
// the caller keeps the loop (a plain loop here; the browser's animation frame on the web). Each
// frame plays the input script's due steps, hands the backend's events to the stage, then runs
// Stage::RunFrame: headless in exact 1/60 s frames, in a window on the wall clock, paced to the
// stage's target frame rate.
class Host {
public:
    // Loads the stage; null, with the exit status in `status` and the reason printed, when the
    // run cannot start.
    static std::unique_ptr<Host> Open(const Options& options, int& status);
    ~Host();

    // One frame; false once the run is over (its length, a failed step, the window closed).
    bool Frame();
    // Seconds until the next frame is due at the stage's target frame rate (windows only).
    double nextFrameWait() const;
    // A window's wait between frames: until the next is due, or a press, a release or a key
    // comes, whose frame then runs at once.
    void Wait();
    // Reports what did not get done and returns the exit status.
    int Finish();

    Stage& stage() { return stage_; }
    // What the frames cost (the overlay's figures, F3).
    const FrameStats& stats() const { return stats_; }
    // With --watch, what the overlay says of the stage's files' errors; empty when they have none.
    const std::string& problems() const { return problems_; }
    // With --design, the command palette over the stage; null otherwise.
    CommandPalette* palette() { return palette_.get(); }

private:
    double now() const;  // seconds of the run: the stage's clock, or design frames' (which stands still)
    void RunCommands();  // --run, after the first design frame
    bool StartRecording(std::string& error);
    explicit Host(const Options& options);
    int ReportMonkey(double ended) const;  // writes the replay script of a failed monkey run
    // The host's overlay: the costs of FrameStats::Recent while F3 has them shown, and with
    // --watch the errors of the stage's files while there are some.
    void ShowOverlay();
    void Reload();                         // --watch: the stage's files changed
    void ShowProblems(const std::string& title, const std::vector<std::string>& errors);

    Options options_;
    std::vector<Screenshot> shots_;  // not taken yet
    Stage stage_;                    // before the backend, which goes first
    std::unique_ptr<SdlBackend> backend_;
    std::optional<ScriptPlayer> player_;
    std::unique_ptr<Recorder> recorder_;
    std::unique_ptr<Monkey> monkey_;
    std::optional<StageWatch> watch_;
    std::string shownText_;  // --watch --design: the stage.json text the stage shows
    uint64_t seed_ = 0;  // the monkey's, for the command that replays it
    std::optional<double> length_;  // stage seconds; none: until the window is closed
    bool scriptFailed_ = false;
    bool started_ = false;
    double wallClock_ = 0;  // seconds, of the frame before
    double nextFrameAt_ = 0;
    std::optional<BusyLog> busy_;  // --busy-out
    FrameStats stats_;          // the whole run with --stats, the recent frames always
    bool costsShown_ = false;   // F3
    double costsDue_ = 0;       // unscaled stage seconds: when the overlay's figures are next renewed
    DrawList overlay_;          // while something is shown
    bool overlayStale_ = false;  // what it shows changed
    std::string problems_;      // the errors' panel; empty: none
    // Design mode: the stage is not played; frames count the run's time.
    double designTime_ = 0;  // seconds
    uint64_t designFrames_ = 0;
    std::vector<DesignCommand> commands_;  // --run, resolved at the start
    bool commandsRun_ = false;
    bool commandFailed_ = false;
    std::unique_ptr<StageSave> save_;  // --save
    std::unique_ptr<CommandPalette> palette_;
};

// Open, Frame until it is over, Finish.
int Run(const Options& options);

}  // namespace ts
