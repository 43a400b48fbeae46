/*
 * Carries one run of a stage from parsed options to an exit status. Run opens a Host, calls Frame
 * until it returns false, then lets Finish report; when Open fails, its status is returned and
 * Finish is not reached. Trouble met while frames run is kept as flags (scriptFailed_,
 * commandFailed_) or leftovers (shots_, a pending script step), which Finish reads afterwards. The
 * backend's callbacks point back into the Host, so it must stay at one address for its whole life.
 * Design runs use their own clock and frame count, and now() picks the right clock.
 */
#include "host/Run.h"

#include "authoring/Check.h"
#include "authoring/CommandPalette.h"
#include "authoring/OverlayPanel.h"
#include "authoring/StageReload.h"
#include "authoring/StageSave.h"
#include "measure/HeapCount.h"
#include "measure/Recorder.h"
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <thread>

#include "backends/sdl/AudioOut.h"
#include "backends/sdl/PcmClip.h"
#include "backends/sdl/SdlBackend.h"
#include "backends/sdl/SdlRenderOut.h"
#include "content/FileCheck.h"
#include "content/StageLoader.h"
#include "core/Application.h"
#include "input/PointerInput.h"
#include "render/Rendering.h"
#include "render/Screen.h"
#include "runtime/Log.h"
#include "runtime/Random.h"

namespace ts {
namespace {
// Sixty additions of 1/60 may land just below 1, and a plain comparison with 1 would then run one
// frame too many.
constexpr double kDueSlack = 1e-6;      // seconds: frame times add up in binary fractions
constexpr double kHeadlessDefault = 3;  // seconds run headless when nothing says how long
constexpr double kLongestFrame = 0.1;   // seconds: a stall is not replayed as one huge step
constexpr int kDefaultFrameRate = 60;
constexpr size_t kMostProblemsShown = 12;  // over the stage; the console has them all
constexpr double kCostsRenewal = 0.5;  // seconds: figures that change every frame cannot be read

// The clock is steady, so a change of the system's time cannot disturb a frame's step; only
// differences between two readings mean anything.
double WallClock() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// An explicit length wins over everything else. A headless run otherwise lasts until the later of
// the script's end and the last screenshot: a script ending at 2.5 with a screenshot at 4 gives 4.
// A length of 0 still runs one frame, because Frame does not test the length before the first.
std::optional<double> RunLength(const Options& o, const std::optional<ScriptPlayer>& player) {
    if (o.seconds) return o.seconds;
    if (!o.headless || o.monkey) return std::nullopt;  // a window runs until it is closed, a monkey until it is done
    // Commands run after the first design frame, and that is the whole run.
    if (!player && o.screenshots.empty()) return o.runs.empty() ? kHeadlessDefault : 0;
    double end = player ? player->end() : 0;
    for (const Screenshot& s : o.screenshots) end = std::max(end, s.time);
    return end;
}

}  // namespace

Host::Host(const Options& options) : options_(options), shots_(options.screenshots), stats_(options.stats) {}

// The key callback goes first because it calls into the palette destroyed next. The backend may be
// null here: Open destroys a half-built Host when the backend does not start.
Host::~Host() {
    if (backend_) backend_->onKey = nullptr;
    palette_.reset();  // its objects go before the stage
    if (recorder_ && backend_) {  // the backend outlives the recorder its taps feed
        backend_->renderOut().TapFrames(nullptr);
        backend_->audio().TapSound(nullptr);
    }
}

std::unique_ptr<Host> Host::Open(const Options& o, int& status) {
    // Failure is assumed from the start, so a plain early return exits with 1. Mistakes in the
    // command line, the script or the expectations set 2 before returning, and only the end of the
    // function sets success.
    status = kExitFailed;
    // A monkey always seeds the stage's random source, so that what it found replays.
    const uint64_t seed = o.seed ? *o.seed : std::random_device()();
    // With neither a seed nor a monkey the stage's random source is left alone, and the number
    // drawn above is merely kept in seed_.
    if (o.seed || o.monkey) Random::Seed(seed);
    InputScript script;
    Expectations expectations;
    std::string error;
    const std::filesystem::path expectFile = std::filesystem::path(o.stageDir) / kMonkeyExpectations;
    if ((!o.script.empty() && !LoadInputScript(o.script, script, error)) ||
        (o.monkey && std::filesystem::exists(expectFile) && !LoadExpectations(expectFile, expectations, error))) {
        std::fprintf(stderr, "toystage: %s\n", error.c_str());
        status = kExitBadUsage;
        return nullptr;
    }
    // The constructor is private, which rules out make_unique. From here on an early return also
    // destroys whatever the Host has gathered so far.
    std::unique_ptr<Host> host(new Host(o));
    host->seed_ = seed;
    SdlOptions so;
    so.headless = o.headless;
    so.width = o.width;
    so.height = o.height;
    so.preferences = o.preferences;
    so.scripted = !o.script.empty();
    so.threads = o.threads;
    so.audioBufferFrames = o.audioBuffer;
    host->backend_ = SdlBackend::Start(host->stage_, so, error);
    if (!host->backend_) {
        std::fprintf(stderr, "toystage: %s%s\n", error.c_str(),
                     o.headless ? "" : "; run with --headless to go without a display");
        return nullptr;
    }
    // The callbacks capture the Host itself and not the local unique_ptr, which is gone once this
    // function returns.
    Host& h = *host;
    // Zeroing the due time renews the figures on the next frame instead of up to half a second
    // later. The stale flag is needed for hiding: with the costs off nothing is due, and the panel
    // would stay up.
    host->backend_->onOverlayKey = [&h] {
        h.costsShown_ = !h.costsShown_;
        h.costsDue_ = 0;
        h.overlayStale_ = true;
    };
    // Frames nobody sees are not drawn headless, unless what drawing costs is asked for.
    if (o.headless && !o.stats) host->backend_->renderOut().DrawOnlyCaptured(true);
    if (!o.audioOut.empty() && !host->backend_->audio().CaptureTo(o.audioOut, error)) {
        std::fprintf(stderr, "toystage: %s cannot be written: %s\n", o.audioOut.c_str(), error.c_str());
        return nullptr;
    }
    if (!o.busyOut.empty()) host->busy_.emplace();
    if (!o.record.empty() && !host->StartRecording(error)) {
        std::fprintf(stderr, "toystage: %s cannot be recorded to: %s\n", o.record.c_str(), error.c_str());
        return nullptr;
    }
    StageLoadResult loaded;
    {
        // The braces limit the capture to the load and its report.
        LogCapture capture;
        loaded = LoadStage(host->stage_, o.stageDir);
        std::fputs(LoadReport(capture.entries(), o.stageDir).c_str(), stderr);
    }
    if (!loaded.loaded) {
        std::fprintf(stderr, "toystage: the stage in %s cannot be loaded\n", o.stageDir.c_str());
        return nullptr;
    }
    if (o.watch) {
        host->watch_.emplace(o.stageDir);
        // What an edit at design time is told apart from; a file it cannot read is no edit.
        if (o.design) ReadWholeFile(std::filesystem::path(o.stageDir) / "stage.json", host->shownText_);
    }
    // The assignment inside the condition is meant: a null result is the failure, and `error` then
    // holds the reason.
    if (o.save && !(host->save_ = StageSave::Begin(host->stage_, o.stageDir, error))) {
        std::fprintf(stderr, "toystage: --save: %s\n", error.c_str());
        return nullptr;
    }
    // Commands are resolved before the first frame, so one that names nothing in the stage ends
    // the run as bad usage before any command has changed anything.
    for (const std::string& text : o.runs) {
        CommandSpec spec;
        DesignCommand command;
        if (!ParseCommandSpec(text, spec, error) || !ResolveCommand(host->stage_, spec, command, error)) {
            std::fprintf(stderr, "toystage: --run %s: %s\n", text.c_str(), error.c_str());
            status = kExitBadUsage;
            return nullptr;
        }
        host->commands_.push_back(std::move(command));
    }
    // A monkey takes over the script along with the expectations, so player_ stays empty and
    // Frame's script checks are skipped. The player has to exist before RunLength, which asks it
    // for its end.
    if (o.monkey)
        host->monkey_ = std::make_unique<Monkey>(host->stage_, *o.monkey, seed, std::move(script),
                                                 std::move(expectations));
    else if (!o.script.empty())
        host->player_.emplace(host->stage_, std::move(script));
    host->length_ = RunLength(o, host->player_);
    if (o.design) {
        Host& h = *host;
        h.palette_ = std::make_unique<CommandPalette>(h.stage_, [&h](const DesignCommand& c) {
            // A failure here is only told in the palette; it does not set commandFailed_, so the
            // exit status is unaffected. save_ is looked up at each call because Reload may
            // replace it or leave it null.
            if (!RunCommand(c)) return std::string("It failed; the lines above say why. Nothing was saved.");
            std::string said;
            if (h.save_) {
                std::string message;
                h.save_->Save(h.stage_, message);
                said = message;
            }
            return said;
        });
        h.backend_->onKey = [&h](std::string_view key) { h.palette_->Key(key); };
    } else {
        host->stage_.Play();
    }
    // A stage can load and still have errors, and these are shown. With an empty list the call
    // shows nothing.
    if (o.watch) host->ShowProblems("The stage's files have errors; it reloads once they are fixed.", loaded.errors);
    status = kExitOk;
    return host;
}

double Host::now() const { return options_.design ? designTime_ : stage_.clock().unscaledTime(); }

void Host::RunCommands() {
    // Set before the loop, so the commands run once per Host. A failed command does not stop those
    // after it, but it makes Finish return a failure and skip its save.
    commandsRun_ = true;
    for (const DesignCommand& c : commands_) {
        if (RunCommand(c)) {
            Log::Info("ran " + c.text());
        } else {
            std::fprintf(stderr, "toystage: %s failed (see the log above)\n", c.text().c_str());
            commandFailed_ = true;
        }
    }
}

// The order matters: a reload comes first so that script steps act on the new stage, and the
// length is tested after the steps so that those due exactly at the end still play. With frames of
// 1/60 s and a length of 0.05, three frames run and the fourth call returns false.
bool Host::Frame() {
    const double now = this->now();
    const uint64_t frames = options_.design ? designFrames_ : stage_.clock().frameCount();
    if (watch_ && watch_->Changed(now)) Reload();
    if (player_ && !player_->Play(now)) {
        scriptFailed_ = true;
        return false;
    }
    if (monkey_ && !monkey_->Play(now)) return false;
    if (length_ && frames > 0 && now + kDueSlack >= *length_) return false;
    // Counted from here, so a frame's figure includes event handling and the overlay but not a
    // reload or script steps.
    const size_t allocations = HeapAllocationsOfThisThread();
    if (!backend_->PumpEvents() || Application::quitRequested) return false;
    double step = Stage::kFixedStep;
    if (!options_.headless) {
        const double wall = WallClock();
        // The first frame has no earlier reading to measure from and keeps the fixed step. Later
        // ones take the real time passed, within limits: a stall of 2.5 s advances the stage by
        // 0.1 s.
        if (started_) step = std::clamp(wall - wallClock_, 0.0, kLongestFrame);
        started_ = true;
        wallClock_ = wall;
        const int rate = Application::targetFrameRate > 0 ? Application::targetFrameRate : kDefaultFrameRate;
        // Reckoned from the frame's start, so its own work counts against the wait: at 60 frames a
        // second, a frame that takes 10 ms leaves about 6.7 ms.
        nextFrameAt_ = wall + 1.0 / rate;
    }
    // A shot is due when its time falls within the frame about to run. At 1.0 s with a step of
    // 1/60 s, one at 1.01 is taken now and one at 1.02 waits. The request must precede the
    // drawing, and what stays in the list is what Finish reports as missed.
    std::erase_if(shots_, [&](const Screenshot& s) {
        if (s.time > now + step + kDueSlack) return false;
        backend_->renderOut().CaptureNextFrame(s.file);
        return true;
    });
    ShowOverlay();
    // The stage's clock stands still here, so the run's time and frame count are kept by hand.
    // Returning early also leaves design frames out of the cost figures and the busy log.
    if (options_.design) {
        if (PointerInput* p = PointerInput::Of(stage_)) p->Poll();
        palette_->Frame();
        stage_.RunDesignFrame();
        if (!commandsRun_) RunCommands();
        designTime_ += step;
        ++designFrames_;
        return true;
    }
    const double before = WallClock();
    stage_.RunFrame(step);
    const double whole = WallClock() - before;
    // `now` was read before the frame and this->now() after it, so the log gets both ends of the
    // stretch.
    if (busy_) busy_->Frame(stage_, now, this->now());
    const Rendering::Cost& drawn = Rendering::Of(stage_)->lastCost();
    // RunFrame's time includes drawing and presenting, so these are taken out of the first figure:
    // 9 ms in all with 3 drawing and 2 presenting leaves 4. The floor at 0 covers timings that add
    // up to slightly more than the whole.
    stats_.Add({std::max(0.0, whole - drawn.drawList - drawn.present), drawn.drawList, drawn.present,
                HeapAllocationsOfThisThread() - allocations});
    return true;
}

void Host::ShowOverlay() {
    const Vector2 screen = Screen::SizeOf(stage_);
    const double now = stage_.clock().unscaledTime();
    const bool renew = costsShown_ && now >= costsDue_;
    // The panels are rebuilt only when the figures are due, the content changed or the screen has
    // another size; otherwise the list handed over earlier stays in use.
    if (!renew && !overlayStale_ && overlay_.screen == screen) return;
    if (renew) costsDue_ = now + kCostsRenewal;
    overlayStale_ = false;
    overlay_.Clear();
    overlay_.screen = screen;
    if (costsShown_) AddOverlayPanel(overlay_, stats_.Recent() + "\nF3 hides this", PanelPlace::topLeft);
    if (!problems_.empty()) AddOverlayPanel(overlay_, problems_, PanelPlace::bottom);
    backend_->renderOut().SetOverlay(overlay_.items.empty() ? nullptr : &overlay_);
}

void Host::Wait() {
    // The remaining time is worked out again for the sleep, since the first call may have used
    // some of it up; it is 0 once the frame is due.
    if (!backend_->WaitForInput(nextFrameWait()))
        std::this_thread::sleep_for(std::chrono::duration<double>(nextFrameWait()));
}

void Host::Reload() {
    ReloadRequest request;
    request.design = options_.design;
    // The shown text goes along only when stage.json alone changed in design mode, which is what
    // lets an edit be told apart from it.
    if (options_.design && watch_->OnlyStageFileChanged()) request.shown = &shownText_;
    watch_->Take();
    const double start = WallClock();
    const ReloadResult r = ReloadStage(stage_, options_.stageDir, request);
    for (const std::string& w : r.warnings) Log::Warning(w);
    for (const std::string& e : r.errors) Log::Error(e);
    const std::string count = std::to_string(r.errors.size()) + (r.errors.size() == 1 ? " error" : " errors");
    // Returning here keeps shownText_ and save_ as they were, matching the stage that goes on
    // running.
    if (!r.reloaded) {
        Log::Info("the stage's files have " + count + ": the last good stage goes on until they are fixed");
        ShowProblems("The stage's files have " + count + "; the last good stage goes on until they are fixed.",
                     r.errors);
        return;
    }
    shownText_ = r.text;
    const std::string ms = std::to_string(int((WallClock() - start) * 1000)) + " ms";
    if (r.edited)
        Log::Info("stage.json: " + std::to_string(r.edited) + (r.edited == 1 ? " component" : " components") +
                  " took the edit in place (settings edited) in " + ms);
    else
        Log::Info("reloaded " + options_.stageDir + " in " + ms + (r.errors.empty() ? "" : " with " + count));
    if (save_) {  // what is saved from here on goes into the file as it is now
        std::string error;
        save_ = StageSave::Begin(stage_, options_.stageDir, error);
        if (!save_) Log::Error("--save: " + error + "; nothing more is saved");
    }
    ShowProblems("Reloaded with " + count + ".", r.errors);
}

// Over the stage, file names within the stage folder are enough, and a screenful of messages;
// the console has them all, whole. No errors: nothing is shown.
void Host::ShowProblems(const std::string& title, const std::vector<std::string>& errors) {
    overlayStale_ = true;
    problems_.clear();
    if (errors.empty()) return;
    problems_ = title;
    std::error_code ec;
    // Messages may name a file by the folder as given or by its resolved path, so both are tried.
    // If resolving fails the second is empty, and the check for that keeps a leading slash from
    // being cut off an absolute path. With the folder stages/a, "stages/a/stage.json: x" becomes
    // "stage.json: x".
    const std::string folders[] = {std::filesystem::path(options_.stageDir).string(),
                                   std::filesystem::canonical(options_.stageDir, ec).string()};
    const size_t shown = std::min(errors.size(), kMostProblemsShown);
    for (size_t i = 0; i < shown; ++i) {
        std::string line = errors[i];
        for (const std::string& folder : folders)
            if (!folder.empty() && line.starts_with(folder + "/")) {
                line.erase(0, folder.size() + 1);
                break;
            }
        problems_ += "\n" + line;
    }
    // Fifteen errors give twelve lines and "3 more".
    if (errors.size() > shown) problems_ += "\n… and " + std::to_string(errors.size() - shown) + " more on the console";
}

bool Host::StartRecording(std::string& error) {
    int w = 0, h = 0;
    backend_->renderOut().OutputSize(w, h);
    recorder_ = Recorder::Start(options_.record, w, h, kDefaultFrameRate, kMixRate, kMixChannels, error);
    if (!recorder_) return false;
    Recorder& r = *recorder_;
    backend_->renderOut().TapFrames([&r, this](std::vector<uint8_t>& bgra, int width, int height) {
        // Pictures are stamped with stage time, not wall time, so a headless run that computes
        // faster or slower than real time still records at its proper speed.
        r.Picture(stage_.clock().unscaledTime(), bgra, width, height);
    });
    backend_->audio().TapSound([&r](const int16_t* samples, size_t count) { r.Sound(samples, count); });
    return true;
}

double Host::nextFrameWait() const { return std::max(0.0, nextFrameAt_ - WallClock()); }

int Host::Finish() {
    const double ended = now();
    // Later steps raise the status with max, so an output that cannot be written turns 0 into 1
    // but does not hide a script's or monkey's 3. No failure returns early, so each gets its own
    // message.
    int status = commandFailed_ ? kExitFailed : kExitOk;
    if (scriptFailed_) {
        std::fprintf(stderr, "toystage: %s\n", player_->failure().c_str());
        status = kExitScriptFailed;
    } else if (player_ && player_->pending()) {
        const ScriptStep& step = *player_->pending();
        std::fprintf(stderr, "toystage: the run ended at %s, before the step at %s:%d (%s)\n",
                     FormatSeconds(ended).c_str(), options_.script.c_str(), step.line, step.text.c_str());
        status = kExitScriptFailed;
    }
    if (monkey_ && monkey_->failed())
        status = ReportMonkey(ended);
    else if (monkey_)
        Log::Info("the monkey played " + std::to_string(monkey_->actionsPlayed()) + " actions and the stage settled");
    for (const Screenshot& s : shots_) {
        std::fprintf(stderr, "toystage: the run ended at %s, before the screenshot at %s (%s)\n",
                     FormatSeconds(ended).c_str(), FormatSeconds(s.time).c_str(), s.file.c_str());
        status = std::max(status, kExitFailed);
    }
    if (!backend_->renderOut().failedCaptures().empty()) status = std::max(status, kExitFailed);
    if (!backend_->audio().FinishCapture()) {
        std::fprintf(stderr, "toystage: %s could not be written completely\n", options_.audioOut.c_str());
        status = std::max(status, kExitFailed);
    }
    if (std::string error; busy_ && !busy_->Write(options_.busyOut, error)) {
        std::fprintf(stderr, "toystage: %s: %s\n", options_.busyOut.c_str(), error.c_str());
        status = std::max(status, kExitFailed);
    }
    if (recorder_) {
        backend_->renderOut().TapFrames(nullptr);
        std::string error;
        if (recorder_->Finish(error)) {
            Log::Info("recorded the run to " + options_.record);
        } else {
            std::fprintf(stderr, "toystage: %s could not be written completely: %s\n", options_.record.c_str(),
                         error.c_str());
            status = std::max(status, kExitFailed);
        }
        recorder_.reset();
    }
    if (save_ && commandFailed_) {
        std::fprintf(stderr, "toystage: not saved: a command failed; %s/stage.json is as it was\n",
                     options_.stageDir.c_str());
    } else if (save_) {
        std::string message;
        const bool saved = save_->Save(stage_, message);
        if (saved) Log::Info(message);
        else std::fprintf(stderr, "toystage: %s\n", message.c_str());
        if (!saved) status = std::max(status, kExitFailed);
    }
    if (options_.stats) std::fputs(stats_.Report().c_str(), stderr);
    const uint64_t frames = options_.design ? designFrames_ : stage_.clock().frameCount();
    Log::Info("ran " + std::to_string(frames) + (options_.design ? " design" : "") + " frames (" +
              FormatSeconds(ended) + ") of " + options_.stageDir);
    return status;
}

int Host::ReportMonkey(double ended) const {
    const std::string file =
        options_.monkeyOut.empty() ? "monkey-" + std::to_string(seed_) + ".road" : options_.monkeyOut;
    const std::string replay = "toystage --headless --seed " + std::to_string(seed_) + " --size " +
                               std::to_string(options_.width) + "x" + std::to_string(options_.height) +
                               " --script " + file + " " + options_.stageDir;
    std::ofstream out(file, std::ios::binary);
    std::string fault = monkey_->failure();  // may run over several lines: each one a comment
    // The search resumes three characters on, past the text just put in; starting at the same
    // place would find the same line break forever.
    for (size_t at = fault.find('\n'); at != std::string::npos; at = fault.find('\n', at + 3)) fault.replace(at, 1, "\n# ");
    out << "# The monkey found a fault: " << fault << "\n# Replay: " << replay << "\n\n"
        << monkey_->Script(ended);
    // The flush pushes out buffered text before the state is read, so this one test covers a file
    // that did not open as well as a failed write.
    const bool written = bool(out.flush());
    std::fprintf(stderr, "toystage: the monkey found a fault: %s\n", monkey_->failure().c_str());
    if (written)
        std::fprintf(stderr, "toystage: its actions are in %s; replay with: %s\n", file.c_str(), replay.c_str());
    else
        std::fprintf(stderr, "toystage: %s cannot be written\n", file.c_str());
    return kExitScriptFailed;
}

int Run(const Options& options) {
    int status = kExitOk;
    std::unique_ptr<Host> host = Host::Open(options, status);
    if (!host) return status;
    // Headless frames follow one another without a wait, as their step does not depend on the wall
    // clock.
    while (host->Frame()) {
        // A window keeps to the frame rate; the web build's browser does that for it.
        if (!options.headless) host->Wait();
    }
    return host->Finish();
}

}  // namespace ts
