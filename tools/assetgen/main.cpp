// toystage-assets: makes a stage's placeholder pictures, sounds, voice lines and videos from
// its recipe file, at build time.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "Generator.h"
#include "VideoEncoder.h"

namespace {

// Goes to stdout when asked for and to stderr after a mistake. The exit statuses listed here have
// to match what main returns.
constexpr const char* kUsage =
    "usage: toystage-assets [--jobs N] RECIPES STAGE_DIR\n"
    "\n"
    "Writes the assets that RECIPES (a recipe file, JSON) describes into STAGE_DIR, by resource\n"
    "path. A file the generator did not write is never replaced, so a stage author's own asset\n"
    "at the same resource path wins.\n"
    "\n"
    "Exit status: 0 success, 1 a recipe could not be followed, 2 bad usage.\n";

// Returns the exit status, so that main can report and leave in one statement.
int BadUsage(const std::string& message) {
    std::fprintf(stderr, "toystage-assets: %s\n%s", message.c_str(), kUsage);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    // 0 means that no --jobs was given, since the check below refuses an explicit 0.
    int jobs = 0;
    std::vector<std::string> positional;
    for (int i = 1; i < argc; ++i) {
        std::string_view a = argv[i];
        if (a == "--help" || a == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (a == "--jobs") {
            char* end = nullptr;
            // The order of the tests matters: the argument must exist before it is parsed, and
            // `end` is set by the parsing. "4x" stops at the x and is refused; an empty argument
            // reads as 0 and is refused too.
            if (i + 1 >= argc || (jobs = int(std::strtol(argv[++i], &end, 10))) < 1 || *end)
                return BadUsage("--jobs needs a whole number above 0");
        } else if (a.starts_with("-")) {
            return BadUsage("unknown option " + std::string(a));
        } else {
            positional.emplace_back(a);
        }
    }
    if (positional.size() != 2) return BadUsage("a recipe file and a stage folder are needed");

    try {
        assetgen::RecipeBook book = assetgen::ReadRecipeBook(positional[0]);
        assetgen::Report report = assetgen::Generate(book, positional[1], jobs);
        // Notes go to stderr and the summary to stdout, so the two can be separated.
        for (const std::string& note : report.notes) std::fprintf(stderr, "toystage-assets: %s\n", note.c_str());
        std::string encoder = assetgen::VideoEncoderName();
        std::printf(
            "toystage-assets: %d written, %d unchanged, %d kept, %d failed in %s (voices: %d by espeak-ng, "
            "%d as tones; videos: %s)\n",
            report.written, report.unchanged, report.kept, report.failed, positional[1].c_str(), report.spoken,
            report.toned, encoder.empty() ? "no encoder" : encoder.c_str());
        // Status 1 has two sources: assets counted as failed, after the summary is printed, and a
        // RecipeError, which ends the run without one.
        return report.failed ? 1 : 0;
    } catch (const assetgen::RecipeError& e) {
        std::fprintf(stderr, "toystage-assets: %s\n", e.what());
        return 1;
    }
}
