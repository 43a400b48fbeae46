/*
 * Finds where a sound is quiet while something runs. QuietStretches turns samples into stretches
 * of time, ParseBusy reads the other set from text, and SilencesWhileBusy intersects the two.
 * Times are in seconds from the start in both sets, which is what makes them comparable.
 */
#include "Silences.h"

#include <algorithm>
#include <cmath>
#include <sstream>

namespace silences {

std::vector<Stretch> QuietStretches(const assetgen::Pcm& sound, double floorDb) {
    // 441 samples at 44100 Hz. At least 1, or the loop below would not advance at a very low rate.
    const size_t window = std::max<size_t>(1, size_t(sound.rate * kWindow + 0.5));
    // Turns decibels into an amplitude: -50 gives about 0.0032.
    const double floor = std::pow(10.0, floorDb / 20);
    std::vector<Stretch> quiet;
    bool inQuiet = false;
    for (size_t at = 0; at < sound.samples.size(); at += window) {
        const size_t end = std::min(sound.samples.size(), at + window);
        double sum = 0;
        for (size_t i = at; i < end; ++i) sum += double(sound.samples[i]) * sound.samples[i];
        // The last window may be short, so the mean is taken over its real length.
        const bool isQuiet = std::sqrt(sum / double(end - at)) < floor;
        const double from = double(at) / sound.rate, to = double(end) / sound.rate;
        // `inQuiet` still tells of the window before, so a quiet window either extends the last
        // stretch or opens a new one. Quiet windows 3 to 5 become one stretch from 0.03 to 0.06 s.
        if (isQuiet && inQuiet) quiet.back().to = to;
        if (isQuiet && !inQuiet) quiet.push_back({from, to, {}});
        inQuiet = isQuiet;
    }
    return quiet;
}

std::vector<Stretch> SilencesWhileBusy(const std::vector<Stretch>& quiet, const std::vector<Stretch>& busy,
                                       double longest) {
    std::vector<Stretch> found;
    for (const Stretch& b : busy)
        for (const Stretch& q : quiet) {
            // Busy from 2 to 10 and quiet from 4 to 12 give 4 to 10, and these 6 s are what is
            // measured against `longest`. Stretches that do not meet give a negative length. A
            // silence under two busy stretches can be listed for each.
            const Stretch both{std::max(b.from, q.from), std::min(b.to, q.to), b.what};
            if (both.seconds() > longest) found.push_back(both);
        }
    std::sort(found.begin(), found.end(), [](const Stretch& a, const Stretch& b) { return a.from < b.from; });
    return found;
}

bool ParseBusy(const std::string& text, std::vector<Stretch>& out, std::string& error) {
    std::istringstream lines(text);
    std::string line;
    for (int number = 1; std::getline(lines, line); ++number) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        Stretch s;
        if (!(fields >> s.from >> s.to) || !std::isfinite(s.from) || !std::isfinite(s.to) || s.to < s.from) {
            error =
                "line " + std::to_string(number) + ": \"FROM TO WHAT\" in seconds, FROM no later than TO, is expected";
            return false;
        }
        // Takes the rest of the line, spaces included; a line with just two times leaves `what`
        // empty.
        std::getline(fields >> std::ws, s.what);
        out.push_back(std::move(s));
    }
    return true;
}

}  // namespace silences
