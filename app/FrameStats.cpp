/*
 * Collects the cost of each frame by part and condenses it into a short table of quantiles and
 * maxima, turning seconds into milliseconds.
 */
#include "FrameStats.h"

#include <algorithm>
#include <cstdio>

namespace ts {
namespace {

// The value below which a share `q` of the frames fall (nearest rank).
double Quantile(std::vector<double> v, double q) {
    // For 10 frames, q 0.5 picks index 5 and q 0.99 index 9, the largest. `v` must not be empty,
    // or size() - 1 wraps; Report returns early for that. It is a copy because nth_element
    // reorders it.
    const size_t at = std::min(v.size() - 1, size_t(q * double(v.size())));
    std::nth_element(v.begin(), v.begin() + long(at), v.end());
    return v[at];
}

std::string Line(const char* name, const std::vector<double>& v) {
    char text[160];
    std::snprintf(text, sizeof text, "  %-10s p50 %7.3f ms  p99 %7.3f ms  max %7.3f ms\n", name,
                  Quantile(v, 0.5) * 1e3, Quantile(v, 0.99) * 1e3, *std::max_element(v.begin(), v.end()) * 1e3);
    return text;
}

}  // namespace

void FrameStats::Add(double logic, double drawList, double present) {
    logic_.push_back(logic);
    drawList_.push_back(drawList);
    present_.push_back(present);
    // Summed per frame, as the quantiles of the parts do not add up to that of the whole.
    total_.push_back(logic + drawList + present);
}

std::string FrameStats::Report() const {
    if (total_.empty()) return "frame costs: no frame ran\n";
    return "frame costs over " + std::to_string(total_.size()) + " frames:\n" + Line("logic", logic_) +
           Line("draw list", drawList_) + Line("present", present_) + Line("whole", total_);
}

}  // namespace ts
