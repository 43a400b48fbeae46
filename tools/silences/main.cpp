// toystage-silences: says where a run's sound goes silent while something happens on its stage.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "Silences.h"

namespace {

// The defaults named here are the starting values in main and have to change together with them.
constexpr const char* kUsage =
    "usage: toystage-silences [--longest S] [--floor DB] CAPTURE BUSY\n"
    "\n"
    "Reads a run's sound (CAPTURE, from toystage --audio-out) and the stretches in which a\n"
    "sequence ran or a video played (BUSY, from toystage --busy-out), and names every stretch of\n"
    "more than S seconds (default 1.5) in which the sound stayed below DB dBFS (default -50)\n"
    "while something ran.\n"
    "\n"
    "Exit status: 0 no such silence, 1 silences found, 2 bad usage or a file that cannot be read.\n";

int BadUsage(const std::string& message) {
    std::fprintf(stderr, "toystage-silences: %s\n%s", message.c_str(), kUsage);
    return 2;
}

// The whole argument must be a number: "1.5s" leaves a rest and is refused, and so is an empty
// argument, where nothing is read.
bool Number(const char* text, double& out) {
    char* end = nullptr;
    out = std::strtod(text, &end);
    return end != text && !*end;
}

// A file that cannot be opened leaves `in` failed, which is what the result reports. An empty file
// still succeeds: as a busy file it means no stretches, while as a capture DecodeWav refuses it.
bool Slurp(const std::string& file, std::string& out) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    out = s.str();
    return bool(in);
}

}  // namespace

int main(int argc, char** argv) {
    double longest = 1.5, floorDb = -50;
    std::vector<std::string> files;
    for (int i = 1; i < argc; ++i) {
        const std::string_view a = argv[i];
        if (a == "--help" || a == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (a == "--longest" || a == "--floor") {
            double& value = a == "--longest" ? longest : floorDb;
            // The next argument is taken as the value without looking at its dash, so "--floor
            // -50" works, and the step of `i` keeps it from being read as an option.
            if (i + 1 >= argc || !Number(argv[++i], value)) return BadUsage(std::string(a) + " needs a number");
        } else if (a.starts_with("-")) {
            return BadUsage("unknown option " + std::string(a));
        } else {
            files.emplace_back(a);
        }
    }
    // Their order tells them apart: the capture first, then the busy file.
    if (files.size() != 2) return BadUsage("a capture and a busy file are needed");

    std::string capture, busyText, error;
    assetgen::Pcm sound;
    // Decoding is tried after a successful read; either failure gives the same message.
    if (!Slurp(files[0], capture) || !assetgen::DecodeWav(capture, sound)) {
        std::fprintf(stderr, "toystage-silences: %s: not a readable PCM WAV file\n", files[0].c_str());
        return 2;
    }
    std::vector<silences::Stretch> busy;
    if (!Slurp(files[1], busyText) || !silences::ParseBusy(busyText, busy, error)) {
        // `error` stays empty when the reading failed and is filled when a line could not be
        // parsed, which picks the message.
        std::fprintf(stderr, "toystage-silences: %s: %s\n", files[1].c_str(),
                     error.empty() ? "cannot be read" : error.c_str());
        return 2;
    }
    // The floor shapes the quiet stretches first; `longest` then applies to their overlap with
    // busy time, so a long silence that is mostly outside a busy stretch may not count.
    const auto found = silences::SilencesWhileBusy(silences::QuietStretches(sound, floorDb), busy, longest);
    for (const silences::Stretch& s : found)
        std::printf("%s: silent from %.2f s to %.2f s (%.2f s) while this ran: %s\n", files[0].c_str(), s.from, s.to,
                    s.seconds(), s.what.c_str());
    double busySeconds = 0;
    // Stretches that overlap are counted in full: 0 to 5 and 3 to 8 make 10 s, so the busy time
    // can exceed the length of the sound.
    for (const silences::Stretch& b : busy) busySeconds += b.seconds();
    std::printf("%s: %zu silences of more than %.2f s below %.0f dBFS in %zu busy stretches (%.1f s of %.1f s)\n",
                files[0].c_str(), found.size(), longest, floorDb, busy.size(), busySeconds, sound.seconds());
    // Finding a silence gives 1 and unusable input 2, so a calling script can tell the two apart.
    return found.empty() ? 0 : 1;
}
