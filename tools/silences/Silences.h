#pragma once
// Where a run goes silent while something happens on its stage: the quiet stretches of its
// sound capture (--audio-out) held against the stretches in which a sequence ran or a video
// played (--busy-out).
#include <string>
#include <vector>

#include "Wav.h"

namespace silences {

struct Stretch {
    double from = 0, to = 0;  // seconds
    std::string what;         // what ran (busy stretches); empty for quiet ones
    double seconds() const { return to - from; }
};

inline constexpr double kWindow = 0.01;  // seconds over which the level is taken

// The stretches in which the level (RMS over 10 ms windows, against a full-scale square wave)
// stays below `floorDb` dBFS.
std::vector<Stretch> QuietStretches(const assetgen::Pcm& sound, double floorDb);

// The quiet parts of busy stretches that last longer than `longest` seconds, each with what
// ran in its busy stretch.
std::vector<Stretch> SilencesWhileBusy(const std::vector<Stretch>& quiet, const std::vector<Stretch>& busy,
                                       double longest);

// A --busy-out file: "FROM TO WHAT..." lines, '#' comments. False, with `error` naming the
// line, for anything else.
bool ParseBusy(const std::string& text, std::vector<Stretch>& out, std::string& error);

}  // namespace silences
