#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace ts {

// Exit statuses of the program.
inline constexpr int kExitOk = 0;
inline constexpr int kExitFailed = 1;        // the stage cannot be loaded, no display, an output cannot be written
inline constexpr int kExitBadUsage = 2;      // the command line or the input script is wrong
inline constexpr int kExitScriptFailed = 3;  // an input script's step failed, or the monkey found a fault

struct Screenshot {
    double time;  // stage seconds
    std::string file;
};

// A screen the layout check lays a stage out on; `pixelsPerDp` 0 takes the short side as 360 dp.
struct LayoutScreen {
    int width = 0, height = 0;
    float pixelsPerDp = 0;
};

// A phone held upright and sideways and a tablet both ways, in headless pixels.
inline const std::vector<LayoutScreen> kLayoutScreens = {{390, 844}, {844, 390}, {768, 1024}, {1024, 768}};

struct Options {
    std::string stageDir;
    bool headless = false;
    std::optional<double> seconds;  // stage seconds to run
    std::string script;
    std::vector<Screenshot> screenshots;
    std::string audioOut;
    std::string busyOut;      // where the stretches in which a sequence or a video ran go
    std::string preferences;  // the preferences file; empty: the user's in a window, none headless
    std::string record;  // a video file of the run
    std::optional<uint64_t> seed;
    std::optional<uint64_t> monkey;  // random actions to play
    std::string monkeyOut;           // where a failed monkey run's actions go; default monkey-SEED.road
    int width = 1280, height = 720;  // pixels
    bool threads = true;             // off in the web build, which has none
    bool stats = false;              // print what the frames cost at exit
    int audioBuffer = 0;             // the sound device's buffer in sample frames; 0: the default
    bool watch = false;              // reload the stage when its files change
    bool check = false;              // `toystage check`: load, report the problems, do not run
    bool strict = false;             // check: warnings fail too
    bool json = false;               // check: the problems as a JSON list
    bool layout = false;             // check: lay the stage out on `layoutScreens`, report the controls
    std::vector<LayoutScreen> layoutScreens = kLayoutScreens;
    bool design = false;             // open the stage without playing it
    std::vector<std::string> runs;   // design-time commands, Path:Type.Operation[=ARG], in order
    bool save = false;               // write the commands' changes back to stage.json
    bool pack = false;               // `toystage pack`: the stage folder into one file
    bool unpack = false;             // `toystage unpack`: a packed stage (stageDir) into a folder
    std::string output;              // pack: the packed file; unpack: the folder
    std::string packOrder;           // pack: a road order file (--order), for the manifest
};

// What the command line asks for: a run with `options`, or an exit with `exitCode` after
// printing `text` (to stdout for --help and --version, to stderr for bad usage).
struct CommandLine {
    Options options;
    std::optional<int> exitCode;
    std::string text;
};

CommandLine ParseCommandLine(int argc, const char* const* argv, std::string defaultStage);

extern const char* const kUsage;

}  // namespace ts
