/*
 * Carries one run from options to exit status: seed, input script, backend, audio capture and
 * stage files are set up in that order, then a loop plays due script steps, pumps events and runs
 * frames. A failure during set-up returns at once, while failures found after the loop are
 * gathered into one status so that each can be reported. Script steps, run length and screenshots
 * are timed on the stage's unscaled clock, so headless and windowed runs share the loop and differ
 * in where the step comes from and whether it waits.
 */
#include "Run.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <optional>
#include <thread>

#include "ScriptPlayer.h"
#include "backends/sdl/AudioOut.h"
#include "backends/sdl/SdlBackend.h"
#include "backends/sdl/SdlRenderOut.h"
#include "content/StageLoader.h"
#include "core/Stage.h"
#include "runtime/Application.h"
#include "runtime/Log.h"
#include "runtime/Random.h"

namespace ts {
namespace {
constexpr double kDueSlack = 1e-6;        // seconds: frame times add up in binary fractions
constexpr double kHeadlessDefault = 3;    // seconds run headless when nothing says how long
constexpr double kLongestFrame = 0.1;     // seconds: a stall is not replayed as one huge step
constexpr int kDefaultFrameRate = 60;

// The wall clock of a windowed run: the length of each frame, and the wait that keeps to the
// target frame rate.
class Pacer {
public:
    // The first call has no earlier frame to measure and gives the fixed step. Later calls give
    // the time since the previous one, so a stall of 0.25 s comes back as 0.1.
    double NextFrame() {
        const auto now = std::chrono::steady_clock::now();
        const double seconds = started_ ? std::chrono::duration<double>(now - last_).count() : Stage::kFixedStep;
        started_ = true;
        last_ = now;
        return std::clamp(seconds, 0.0, kLongestFrame);
    }
    // The wait counts from the start of the frame that NextFrame recorded, so the frame's own work
    // is part of its share: at 60 frames a second, 10 ms of work leaves about 6.7 ms of sleep, and
    // a late frame does not sleep.
    void Wait() const {
        const int rate = Application::targetFrameRate > 0 ? Application::targetFrameRate : kDefaultFrameRate;
        std::this_thread::sleep_until(last_ + std::chrono::duration<double>(1.0 / rate));
    }

private:
    std::chrono::steady_clock::time_point last_;
    bool started_ = false;
};

// An explicit length wins. Otherwise a headless run lasts until the later of the script's end and
// the last screenshot: a script ending at 2 s with a screenshot at 5 s gives 5. No value means no
// time limit.
std::optional<double> RunLength(const Options& o, const std::optional<ScriptPlayer>& player) {
    if (o.seconds) return o.seconds;
    if (!o.headless) return std::nullopt;  // a window runs until it is closed
    if (!player && o.screenshots.empty()) return kHeadlessDefault;
    double end = player ? player->end() : 0;
    for (const Screenshot& s : o.screenshots) end = std::max(end, s.time);
    return end;
}

}  // namespace

int Run(const Options& o) {
    if (o.seed) Random::Seed(*o.seed);
    InputScript script;
    std::string error;
    if (!o.script.empty() && !LoadInputScript(o.script, script, error)) {
        std::fprintf(stderr, "toystage: %s\n", error.c_str());
        return kExitBadUsage;
    }

    Stage stage;  // before the backend, which goes first
    SdlOptions so;
    so.headless = o.headless;
    so.width = o.width;
    so.height = o.height;
    std::unique_ptr<SdlBackend> backend = SdlBackend::Start(stage, so, error);
    if (!backend) {
        std::fprintf(stderr, "toystage: %s%s\n", error.c_str(),
                     o.headless ? "" : "; run with --headless to go without a display");
        return kExitFailed;
    }
    if (!o.audioOut.empty() && !backend->audio().CaptureTo(o.audioOut, error)) {
        std::fprintf(stderr, "toystage: %s cannot be written: %s\n", o.audioOut.c_str(), error.c_str());
        return kExitFailed;
    }
    if (!LoadStage(stage, o.stageDir).loaded) {
        std::fprintf(stderr, "toystage: the stage in %s cannot be loaded\n", o.stageDir.c_str());
        return kExitFailed;
    }
    std::optional<ScriptPlayer> player;
    if (!o.script.empty()) player.emplace(stage, std::move(script));
    const std::optional<double> length = RunLength(o, player);
    std::vector<Screenshot> shots = o.screenshots;

    stage.Play();
    Pacer pacer;
    bool scriptFailed = false;
    for (;;) {
        const double now = stage.clock().unscaledTime();
        // Due steps play before the length is tested, so a step due exactly at the end of the run
        // still gets its turn.
        if (player && !player->Play(now)) {
            scriptFailed = true;
            break;
        }
        // The frame count makes even a run of length 0 draw one frame. The slack matters when,
        // say, 180 steps of 1/60 s add up to a hair under 3, which would otherwise cost one frame
        // more.
        if (length && stage.clock().frameCount() > 0 && now + kDueSlack >= *length) break;
        if (!backend->PumpEvents()) break;
        const double step = o.headless ? Stage::kFixedStep : pacer.NextFrame();
        // A capture applies to the next frame, so it is requested before the frame that reaches
        // its time: at 59/60 s with a step of 1/60 s, a screenshot for 1 s is taken now. Whatever
        // is left in the list after the loop was not reached.
        std::erase_if(shots, [&](const Screenshot& s) {
            if (s.time > now + step + kDueSlack) return false;
            backend->renderOut().CaptureNextFrame(s.file);
            return true;
        });
        stage.RunFrame(step);
        if (!o.headless) pacer.Wait();
    }

    const double ended = stage.clock().unscaledTime();
    int status = kExitOk;
    if (scriptFailed) {
        std::fprintf(stderr, "toystage: %s\n", player->failure().c_str());
        status = kExitScriptFailed;
    } else if (player && player->pending()) {
        const ScriptStep& step = *player->pending();
        std::fprintf(stderr, "toystage: the run ended at %s, before the step at %s:%d (%s)\n", FormatSeconds(ended).c_str(),
                     o.script.c_str(), step.line, step.text.c_str());
        status = kExitScriptFailed;
    }
    for (const Screenshot& s : shots) {
        std::fprintf(stderr, "toystage: the run ended at %s, before the screenshot at %s (%s)\n",
                     FormatSeconds(ended).c_str(), FormatSeconds(s.time).c_str(), s.file.c_str());
        // Taking the larger code keeps a later failure from lowering a status already set.
        status = std::max(status, kExitFailed);
    }
    if (!backend->renderOut().failedCaptures().empty()) status = std::max(status, kExitFailed);
    if (!backend->audio().FinishCapture()) {
        std::fprintf(stderr, "toystage: %s could not be written completely\n", o.audioOut.c_str());
        status = std::max(status, kExitFailed);
    }
    Log::Info("ran " + std::to_string(stage.clock().frameCount()) + " frames (" + FormatSeconds(ended) + ") of " + o.stageDir);
    return status;
}

}  // namespace ts
