/*
 * Gathers the stretches of stage time in which a sequence ran or a video played, and writes them
 * as text. Frame gets one time span after another: adjoining busy frames lengthen the last
 * stretch, and an idle frame closes it.
 */
#include "measure/BusyLog.h"

#include <cstdio>
#include <fstream>

#include "core/Stage.h"
#include "video/VideoSystem.h"

namespace ts {

bool BusyLog::Busy(Stage& stage) {
    const VideoSystem* video = VideoSystem::Of(stage);
    return stage.scheduler().RunningCount() > 0 || (video && video->playing());
}

void BusyLog::Frame(Stage& stage, double from, double to) {
    std::vector<std::string> what = stage.scheduler().RunningOwnerTypes();
    if (const VideoSystem* video = VideoSystem::Of(stage); video && video->playing()) what.emplace_back("video");
    if (what.empty()) {
        open_ = false;
        return;
    }
    // Busy frames over 1.0-1.1 and 1.1-1.2 give one stretch 1.0-1.2; after an idle frame the next
    // busy one starts a new entry.
    if (!open_) stretches_.push_back({from, to, {}});
    open_ = true;
    stretches_.back().to = to;
    stretches_.back().what.insert(what.begin(), what.end());
}

bool BusyLog::Write(const std::string& file, std::string& error) const {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << "# stage seconds in which a timed sequence ran or a video played: from, to, what\n";
    for (const Stretch& s : stretches_) {
        char times[64];
        std::snprintf(times, sizeof times, "%.3f %.3f", s.from, s.to);
        out << times;
        for (const std::string& w : s.what) out << ' ' << w;
        out << '\n';
    }
    if (out.flush()) return true;
    error = "it cannot be written";
    return false;
}

}  // namespace ts
