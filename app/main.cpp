// toystage: loads a stage folder and runs it.
#include <charconv>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "backends/null/NullBackend.h"
#include "content/StageLoader.h"
#include "core/Stage.h"
#include "runtime/Log.h"
#include "runtime/Random.h"

namespace {

constexpr const char* kUsage =
    "usage: toystage [options] [STAGE_DIR]\n"
    "\n"
    "Runs a stage folder (default: the bundled demo stage) without a display.\n"
    "\n"
    "  --seconds S   stage time to run, in seconds (default 3)\n"
    "  --seed N      seed of the shared random source\n"
    "  --help        this text\n"
    "  --version     the program's version\n"
    "\n"
    "Exit status: 0 success, 1 the stage cannot be loaded, 2 bad usage.\n";

// The whole text has to be the number: from_chars skips no leading blanks, and the end test
// refuses trailing text, so "3" parses while "3s" and "" fail.
template <class T>
bool Parse(std::string_view text, T& out) {
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && end == text.data() + text.size();
}

int BadUsage(const std::string& message) {
    std::fprintf(stderr, "toystage: %s\n%s", message.c_str(), kUsage);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::string stageDir = TOYSTAGE_DEMO_STAGE;
    float seconds = 3;
    bool haveStage = false;
    for (int i = 1; i < argc; ++i) {
        std::string_view a = argv[i];
        // Takes the word after the option and moves i onto it, so that the loop does not read it
        // again as an option or a folder. Null when the option is the last word.
        auto value = [&](const char* name) -> const char* {
            if (i + 1 >= argc) return nullptr;
            (void)name;
            return argv[++i];
        };
        if (a == "--help" || a == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        } else if (a == "--version") {
            std::printf("toystage %s\n", TOYSTAGE_VERSION);
            return 0;
        } else if (a == "--seconds") {
            const char* v = value("--seconds");
            // The null test comes first because a string_view cannot be made from a null pointer.
            if (!v || !Parse(v, seconds) || seconds < 0) return BadUsage("--seconds needs a number of seconds >= 0");
        } else if (a == "--seed") {
            const char* v = value("--seed");
            uint64_t seed = 0;
            if (!v || !Parse(v, seed)) return BadUsage("--seed needs a whole number");
            // Takes effect while the options are still being read, so the source is seeded before
            // the stage is loaded and played.
            ts::Random::Seed(seed);
        } else if (!a.empty() && a[0] == '-') {
            return BadUsage("unknown option " + std::string(a));
        } else if (haveStage) {
            return BadUsage("only one stage folder can be given");
        } else {
            // An empty argument lands here too, since the option test above needs a first
            // character to look at.
            stageDir = a;
            haveStage = true;
        }
    }

    // The backend is in place before anything is loaded, and Play and Step run only after a load
    // that reported success.
    ts::Stage stage;
    ts::InstallNullBackend(stage);
    ts::StageLoadResult result = ts::LoadStage(stage, stageDir);
    if (!result.loaded) {
        std::fprintf(stderr, "toystage: the stage in %s cannot be loaded\n", stageDir.c_str());
        return 1;
    }
    stage.Play();
    stage.Step(seconds);
    ts::Log::Info("ran " + std::to_string(stage.clock().frameCount()) + " frames of " + stageDir);
    return 0;
}
