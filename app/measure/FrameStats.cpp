/*
 * Collects what frames cost and turns it into median, 99th percentile and maximum figures. Add
 * feeds two stores: a series over the whole run, if that was asked for, and a ring of the latest
 * frames. Report prints the first, while Recent and RecentJson build a fresh series from the ring
 * on each call. Times are held in seconds and scaled to milliseconds on output. The quantiles need
 * at least one value, so these three deal with the empty case first.
 */
#include "measure/FrameStats.h"

#include <algorithm>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <numeric>

#include "measure/HeapCount.h"
#include "measure/PeakMemory.h"

namespace ts {
namespace {

// The value below which a share `q` of the frames fall (nearest rank).
double Quantile(std::vector<double> v, double q) {
    // With 120 values, q 0.5 picks index 60 and q 0.99 index 118 (118.8 cut down); the min keeps q
    // = 1 on the last element. An empty v would make size() - 1 wrap around.
    const size_t at = std::min(v.size() - 1, size_t(q * double(v.size())));
    // A full sort is not needed, just the right element at `at`. v is a copy, so the reordering
    // does not reach the caller's series.
    std::nth_element(v.begin(), v.begin() + long(at), v.end());
    return v[at];
}

double Most(const std::vector<double>& v) { return *std::max_element(v.begin(), v.end()); }

std::string Line(const char* name, const std::vector<double>& v) {
    char text[160];
    std::snprintf(text, sizeof text, "  %-10s p50 %7.3f ms  p99 %7.3f ms  max %7.3f ms\n", name,
                  Quantile(v, 0.5) * 1e3, Quantile(v, 0.99) * 1e3, Most(v) * 1e3);
    return text;
}

std::string AllocationLine(const std::vector<double>& v) {
    if (!HeapCounted()) return "  allocations: not counted in this build\n";
    char text[200];
    std::snprintf(text, sizeof text,
                  "  %-10s p50 %7.0f     p99 %7.0f     max %7.0f     mean %.1f a frame (heap, frame thread)\n",
                  "allocs", Quantile(v, 0.5), Quantile(v, 0.99), Most(v),
                  std::accumulate(v.begin(), v.end(), 0.0) / double(v.size()));
    return text;
}

std::string PeakLine() {
    char text[120];
    std::snprintf(text, sizeof text, "  %-10s %.1f MB (%s)\n", "peak mem", double(PeakMemoryBytes()) / 1e6,
#ifdef __EMSCRIPTEN__
                  "the wasm heap's high-water mark"
#else
                  "resident high-water mark"
#endif
    );
    return text;
}

}  // namespace

void FrameStats::Series::Add(const FrameCost& c) {
    logic.push_back(c.logic);
    drawList.push_back(c.drawList);
    present.push_back(c.present);
    // Summed frame by frame, so the quantiles of the whole belong to real frames; adding up the
    // parts' quantiles would give another figure.
    whole.push_back(c.logic + c.drawList + c.present);
    allocations.push_back(double(c.allocations));
}

void FrameStats::Add(const FrameCost& cost) {
    if (wholeRun_) run_.Add(cost);
    // While the ring fills, next_ runs along with its size and is back at 0 after the 120th frame,
    // so the 121st overwrites the oldest.
    if (recent_.size() < kRecent)
        recent_.push_back(cost);
    else
        recent_[next_] = cost;
    next_ = (next_ + 1) % kRecent;
}

std::string FrameStats::Report() const {
    const Series& s = run_;
    if (s.whole.empty()) return "frame costs: no frame ran\n";
    return "frame costs over " + std::to_string(s.whole.size()) + " frames:\n" + Line("logic", s.logic) +
           Line("draw list", s.drawList) + Line("present", s.present) + Line("whole", s.whole) +
           AllocationLine(s.allocations) + PeakLine();
}

std::string FrameStats::Recent() const {
    if (recent_.empty()) return "no frame yet";
    Series s;
    // The ring's order does not matter here, as quantiles and maximum do not depend on it.
    for (const FrameCost& c : recent_) s.Add(c);
    std::string table = "last " + std::to_string(recent_.size()) + " frames\tp50\tp99\tmax";
    char row[120];
    const auto times = [&](const char* name, const std::vector<double>& v) {
        std::snprintf(row, sizeof row, "\n%s ms\t%.2f\t%.2f\t%.2f", name, Quantile(v, 0.5) * 1e3,
                      Quantile(v, 0.99) * 1e3, Most(v) * 1e3);
        table += row;
    };
    times("logic", s.logic);
    times("draw list", s.drawList);
    times("present", s.present);
    times("whole", s.whole);
    if (HeapCounted()) {
        std::snprintf(row, sizeof row, "\nallocations\t%.0f\t%.0f\t%.0f", Quantile(s.allocations, 0.5),
                      Quantile(s.allocations, 0.99), Most(s.allocations));
        table += row;
    }
    // The p50 and p99 columns stay empty: a peak is a single figure and goes under max.
    std::snprintf(row, sizeof row, "\npeak memory MB\t\t\t%.1f", double(PeakMemoryBytes()) / 1e6);
    return table + row;
}

nlohmann::json FrameStats::RecentJson() const {
    nlohmann::json figures{{"frames", recent_.size()}, {"peakMemoryMB", double(PeakMemoryBytes()) / 1e6}};
    // Before the first frame the object holds just the frame count and the peak memory.
    if (recent_.empty()) return figures;
    Series s;
    for (const FrameCost& c : recent_) s.Add(c);
    const auto quantiles = [](const std::vector<double>& v, double scale) {
        return nlohmann::json{
            {"p50", Quantile(v, 0.5) * scale}, {"p99", Quantile(v, 0.99) * scale}, {"max", Most(v) * scale}};
    };
    figures["logicMs"] = quantiles(s.logic, 1e3);
    figures["drawListMs"] = quantiles(s.drawList, 1e3);
    figures["presentMs"] = quantiles(s.present, 1e3);
    figures["wholeMs"] = quantiles(s.whole, 1e3);
    if (HeapCounted()) figures["allocations"] = quantiles(s.allocations, 1);
    return figures;
}

}  // namespace ts
