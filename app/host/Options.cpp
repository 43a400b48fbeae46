/*
 * Turns the arguments into a CommandLine: either filled options, or a text with an exit code for
 * help, version and bad usage. A first word of check sets a flag and shares the main loop, pack
 * has its own loop in ParsePack, and unpack is settled on the spot. The main loop checks each
 * value by itself; rules that tie options together wait until it has ended, so the order of
 * options does not matter to them. The first problem found ends the parse through Bad.
 */
#include "host/Options.h"

#include <charconv>
#include <cmath>
#include <filesystem>
#include <string_view>

#include "authoring/DesignCommands.h"

namespace ts {

// Serves --help and follows each message from Bad. The limits it quotes are typed out again in the
// parser, such as 64 to 8192 for --audio-buffer, so both places have to change together.
const char* const kUsage =
    "usage: toystage [options] [STAGE_DIR]\n"
    "       toystage check [--strict] [--json] [--layout [--screens WxH[@D],...]] [STAGE_DIR]\n"
    "       toystage pack [-o FILE.toystage] [--order ROAD_ORDER] [STAGE_DIR]\n"
    "       toystage unpack FILE.toystage DIR\n"
    "       toystage --design [--run Path:Type.Operation]... [--save] [STAGE_DIR]\n"
    "\n"
    "Runs a stage folder (default: the bundled demo stage) in a window. check loads it and\n"
    "every file it names without a window and prints each problem as file: /json/pointer:\n"
    "message, then a count; it fails on errors, and on warnings too with --strict; --json\n"
    "prints the problems as a list of {file, pointer, level, message}. --layout lays the stage\n"
    "out on a phone both ways up and a tablet both ways (or the --screens given, D pixels a dp),\n"
    "opens each hidden panel in turn and reports every control whose hit area is under 48 dp,\n"
    "off the screen or covered by another control or a caption (docs/stage-format.md).\n"
    "pack checks the stage (and its layout) and writes it, stage.json and every file it reaches,\n"
    "into one file that runs and checks as the folder does (STAGE_DIR may be such a file),\n"
    "its manifest giving the order of a road order file (--order) for the browser to fetch it in;\n"
    "unpack gives the folder back, to edit (docs/packed-stage.md).\n"
    "--design opens the stage without playing it: only what runs while a stage is edited\n"
    "runs, and F2 (or the Commands button) lists the components' design-time commands\n"
    "(docs/design-mode.md).\n"
    "\n"
    "  --headless            no window and no sound card: draw and mix in memory, 1/60 s frames\n"
    "  --seconds S           stop after S seconds of stage time (headless default: the end of the\n"
    "                        script and of the screenshots, or 3 s without either)\n"
    "  --script FILE         play an input script (docs/input-script.md)\n"
    "  --screenshot T:FILE   write the frame rendered at stage time T seconds to FILE (PNG);\n"
    "                        may be repeated\n"
    "  --audio-out FILE      write everything the mixer produced to FILE (WAV, 44.1 kHz stereo)\n"
    "  --busy-out FILE       write to FILE the stretches of stage time in which a timed sequence\n"
    "                        ran or a video played, to hold the sound against (tools/silences)\n"
    "  --preferences FILE    keep the settings in FILE (default: the user's configuration folder\n"
    "                        in a window, memory only headless or with --script)\n"
    "  --record FILE         record the run, pictures and sound, to FILE (.mp4: H.264 and AAC;\n"
    "                        .webm: VP9 and Opus) at the run's size, 60 frames a second\n"
    "  --size WxH            window size, or picture size headless, in pixels (default 1280x720)\n"
    "  --seed N              seed of the shared random source (and of the monkey)\n"
    "  --stats               at exit, print what the frames cost: the stage's logic, building the\n"
    "                        draw list, drawing it (median, 99th percentile and most), and the\n"
    "                        heap allocations a frame (F3 in the window shows them live)\n"
    "  --audio-buffer N      the sound device's buffer, N sample frames, a power of two from 64 to\n"
    "                        8192 (default 512, 11.6 ms: a press is heard sooner; more if it crackles)\n"
    "  --watch               reload the stage when one of its files changes; a file with errors\n"
    "                        keeps the last good stage and shows them over it until fixed\n"
    "  --monkey N            play N random pointer and back actions (with --script, stretches of\n"
    "                        the script among them), let the stage settle and check it; a failure\n"
    "                        is written as an input script that replays it (docs/monkey.md)\n"
    "  --monkey-out FILE     where that script goes (default: monkey-SEED.road here)\n"
    "  --design              open the stage without playing it, to edit it\n"
    "  --run P:T.OP[=ARG]    design mode: run the design-time command OP of the component of type\n"
    "                        T on the object at path P, after the first frame; may be repeated\n"
    "  --save                design mode: write what the commands changed back to stage.json,\n"
    "                        leaving the rest of the file as it is\n"
    "  --help                this text\n"
    "  --version             the program's version\n"
    "\n"
    "Keys: F3 what the frames cost, F11 full screen, F12 screenshot, Escape back; in design mode\n"
    "F2 the commands.\n"
    "Exit status: 0 success, 1 the stage cannot be loaded or the run failed, 2 bad usage,\n"
    "3 a step of the input script failed or the monkey found a fault.\n";

namespace {

// Succeeds only when the number takes up the whole text: "12" passes, while "12px", "" and " 12"
// do not. from_chars also reports a number too large for T, and takes no minus sign when T is
// unsigned, so a negative seed fails here.
template <class T>
bool Parse(std::string_view text, T& out) {
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && end == text.data() + text.size();
}

// from_chars accepts "inf" and "nan" for a double, hence the test for a finite value.
bool ParseSeconds(std::string_view text, double& out) { return Parse(text, out) && std::isfinite(out) && out >= 0; }

// "1280x720" splits at index 4. Only the first x splits, so "1280x720x2" leaves "720x2" for the
// height and fails. w and h may have been written even when this returns false.
bool ParseSize(std::string_view v, int& w, int& h) {
    const size_t x = v.find('x');
    return x != std::string_view::npos && Parse(v.substr(0, x), w) && Parse(v.substr(x + 1), h) && w >= 1 && h >= 1 &&
           w <= 16384 && h <= 16384;
}

// Takes one screen at a time off the front of text. From "800x600@2,1200x800" the first round cuts
// "800x600@2", sets 2 pixels a dp and reads the size from what stands before the @; the second
// keeps the default density of LayoutScreen. Entries read before a bad one stay in out, so its
// content counts only on true.
bool ParseScreens(std::string_view text, std::vector<LayoutScreen>& out) {
    out.clear();
    while (!text.empty()) {
        const size_t comma = text.find(',');
        // Without a comma, substr up to npos takes all that is left, and text then becomes empty
        // to end the loop.
        std::string_view one = text.substr(0, comma);
        text = comma == std::string_view::npos ? std::string_view() : text.substr(comma + 1);
        LayoutScreen s;
        if (const size_t at = one.find('@'); at != std::string_view::npos) {
            if (!Parse(one.substr(at + 1), s.pixelsPerDp) || !std::isfinite(s.pixelsPerDp) || s.pixelsPerDp <= 0)
                return false;
            one = one.substr(0, at);
        }
        if (!ParseSize(one, s.width, s.height)) return false;
        out.push_back(s);
    }
    return !out.empty();
}

// Starts from a new CommandLine, so options read before the mistake are not passed on.
CommandLine Bad(const std::string& message) {
    CommandLine c;
    c.exitCode = kExitBadUsage;
    c.text = "toystage: " + message + "\n" + kUsage;
    return c;
}

// Starts at index 2, past the program name and the word pack. An empty file name is refused like a
// missing one; a value that begins with a dash is taken as it is. The default stage is put in
// first and a folder on the line replaces it, with haveStage catching a second.
CommandLine ParsePack(int argc, const char* const* argv, std::string defaultStage) {
    CommandLine line;
    Options& o = line.options;
    o.pack = true;
    o.stageDir = std::move(defaultStage);
    bool haveStage = false;
    for (int i = 2; i < argc; ++i) {
        const std::string_view a = argv[i];
        if (a == "-o" || a == "--output") {
            if (i + 1 >= argc || !*argv[i + 1]) return Bad("-o needs a file");
            o.output = argv[++i];
        } else if (a == "--order") {
            if (i + 1 >= argc || !*argv[i + 1]) return Bad("--order needs a file");
            o.packOrder = argv[++i];
        } else if (a.size() > 1 && a[0] == '-') {
            return Bad("pack takes -o FILE, --order FILE and a stage folder, not " + std::string(a));
        } else if (haveStage) {
            return Bad("only one stage folder can be given");
        } else {
            o.stageDir = a;
            haveStage = true;
        }
    }
    return line;
}

}  // namespace

CommandLine ParseCommandLine(int argc, const char* const* argv, std::string defaultStage) {
    CommandLine line;
    Options& o = line.options;
    bool haveStage = false, screensGiven = false;
    int first = 1;
    // Only the first argument can be a command; anywhere later, the word check is read as a stage
    // folder.
    if (argc > 1 && std::string_view(argv[1]) == "check") {
        o.check = true;
        first = 2;
    }
    if (argc > 1 && std::string_view(argv[1]) == "pack") return ParsePack(argc, argv, std::move(defaultStage));
    if (argc > 1 && std::string_view(argv[1]) == "unpack") {
        // Exactly two arguments must follow, neither starting with a dash, so no option, --help
        // included, is accepted here.
        if (argc != 4 || argv[2][0] == '-' || argv[3][0] == '-') return Bad("unpack takes a packed stage and a folder");
        o.unpack = true;
        o.stageDir = argv[2];
        o.output = argv[3];
        return line;
    }
    for (int i = first; i < argc; ++i) {
        const std::string_view a = argv[i];
        const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
        // Steps i past the value so that the loop does not read it again as an option. It must be
        // called before value is used: it is what rules out a null pointer at the end of the line.
        auto takes = [&] {
            if (!value) return false;
            ++i;
            return true;
        };
        // Help and version return at once, so what follows them is not looked at, and they work
        // after check too.
        if (a == "--help" || a == "-h") {
            line.exitCode = kExitOk;
            line.text = kUsage;
            return line;
        } else if (a == "--version") {
            line.exitCode = kExitOk;
            line.text = std::string("toystage ") + TOYSTAGE_VERSION + "\n";
            return line;
        } else if (o.check && a == "--strict") {
            o.strict = true;
        } else if (o.check && a == "--json") {
            o.json = true;
        } else if (o.check && a == "--layout") {
            o.layout = true;
        } else if (o.check && a == "--screens") {
            // Remembered apart from the list because --layout may still come later on the line;
            // the pairing is checked after the loop.
            screensGiven = true;
            if (!takes() || !ParseScreens(value, o.layoutScreens))
                return Bad("--screens needs WxH[@D],... in pixels, each 1 to 16384, D pixels a dp above 0");
        } else if (o.check && a.size() > 1 && a[0] == '-') {
            // In check mode each remaining dash option ends here, so the option branches below
            // serve only a run without check. There, the four check options above fall through to
            // the unknown option error.
            return Bad("check takes --strict, --json, --layout, --screens and a stage folder, not " + std::string(a));
        } else if (a == "--design") {
            o.design = true;
        } else if (a == "--run") {
            // Parsed only to report a mistake while still reading the line; spec is dropped and
            // runs keeps the text itself.
            CommandSpec spec;
            std::string error;
            if (!takes()) return Bad("--run needs Path:Type.Operation");
            if (!ParseCommandSpec(value, spec, error)) return Bad("--run: " + error);
            o.runs.emplace_back(value);
        } else if (a == "--save") {
            o.save = true;
        } else if (a == "--stats") {
            o.stats = true;
        } else if (a == "--audio-buffer") {
            int n = 0;
            // A power of two has a single bit set, so n & (n - 1) is 0: 512 & 511 gives 0, while
            // 768 & 767 leaves 512. The range test comes first and keeps out 0, which the bit test
            // would let through.
            if (!takes() || !Parse(std::string_view(value), n) || n < 64 || n > 8192 || (n & (n - 1)) != 0)
                return Bad("--audio-buffer needs a power of two from 64 to 8192 sample frames");
            o.audioBuffer = n;
        } else if (a == "--watch") {
            o.watch = true;
        } else if (a == "--headless") {
            o.headless = true;
        } else if (a == "--seconds") {
            double s = 0;
            if (!takes() || !ParseSeconds(value, s)) return Bad("--seconds needs a number of seconds >= 0");
            o.seconds = s;
        } else if (a == "--script") {
            if (!takes() || !*value) return Bad("--script needs a file");
            o.script = value;
        } else if (a == "--screenshot") {
            // A missing value becomes empty text, which has no colon and is refused. The first
            // colon splits: "1.5:a.png" gives 1.5 and "a.png", and later colons stay in the file
            // name.
            const std::string_view v = takes() ? value : "";
            const size_t colon = v.find(':');
            double t = 0;
            if (colon == std::string_view::npos || colon + 1 == v.size() || !ParseSeconds(v.substr(0, colon), t))
                return Bad("--screenshot needs T:FILE.png, T in seconds >= 0");
            o.screenshots.push_back({t, std::string(v.substr(colon + 1))});
        } else if (a == "--record") {
            if (!takes() || !*value) return Bad("--record needs a file");
            o.record = value;
        } else if (a == "--audio-out") {
            if (!takes() || !*value) return Bad("--audio-out needs a file");
            o.audioOut = value;
        } else if (a == "--busy-out") {
            if (!takes() || !*value) return Bad("--busy-out needs a file");
            o.busyOut = value;
        } else if (a == "--preferences") {
            if (!takes() || !*value) return Bad("--preferences needs a file");
            o.preferences = value;
        } else if (a == "--size") {
            int w = 0, h = 0;
            if (!ParseSize(takes() ? value : "", w, h)) return Bad("--size needs WxH in pixels, each 1 to 16384");
            o.width = w;
            o.height = h;
        } else if (a == "--seed") {
            uint64_t seed = 0;
            if (!takes() || !Parse(std::string_view(value), seed)) return Bad("--seed needs a whole number >= 0");
            o.seed = seed;
        } else if (a == "--monkey") {
            uint64_t n = 0;
            if (!takes() || !Parse(std::string_view(value), n) || n < 1)
                return Bad("--monkey needs a number of actions >= 1");
            o.monkey = n;
        } else if (a == "--monkey-out") {
            if (!takes() || !*value) return Bad("--monkey-out needs a file");
            o.monkeyOut = value;
        } else if (a.size() > 1 && a[0] == '-') {
            return Bad("unknown option " + std::string(a));
        } else if (haveStage) {
            return Bad("only one stage folder can be given");
        } else {
            // A lone - reaches this branch, as the dash tests above want a second character.
            o.stageDir = a;
            haveStage = true;
        }
    }
    // Set before the test for a packed file, so that a default stage is tested like one given on
    // the line.
    if (!haveStage) o.stageDir = std::move(defaultStage);
    if (screensGiven && !o.layout) return Bad("--screens goes with --layout");
    if ((o.design || o.watch) && std::filesystem::is_regular_file(o.stageDir))
        return Bad(std::string(o.design ? "--design" : "--watch") + " edits a stage folder, and " + o.stageDir +
                   " is a packed stage: unpack it first (toystage unpack " + o.stageDir + " DIR) and open DIR");
    // Checked here and not in the loop, since --run may stand before --design.
    if (!o.design && (!o.runs.empty() || o.save)) return Bad("--run and --save work in design mode: add --design");
    if (o.design && (o.monkey || !o.record.empty()))
        return Bad(std::string(o.monkey ? "--monkey" : "--record") + " plays the stage; it does not go with --design");
    // o.seconds is true when the option was given at all, so --seconds 0 clashes as well.
    if (o.monkey && o.seconds) return Bad("--monkey runs until the stage settles; it takes no --seconds");
    // A screenshot at exactly the end is allowed, and the 1e-9 absorbs rounding. With --seconds 3,
    // one at 3 passes and one at 3.1 is refused.
    if (o.seconds)
        for (const Screenshot& s : o.screenshots)
            if (s.time > *o.seconds + 1e-9)
                return Bad("the screenshot at " + std::to_string(s.time) +
                           " s comes after the end of the run (--seconds)");
    return line;
}

}  // namespace ts
