#pragma once
#include <cstddef>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <vector>

namespace ts {

// What one frame cost on the frame thread.
struct FrameCost {
    double logic = 0, drawList = 0, present = 0;  // seconds
    size_t allocations = 0;                        // heap allocations (app/HeapCount.h)
};

// What the frames cost on the frame thread, split into the stage's logic, building the draw
// list, and the backend drawing and showing it, with the heap allocations they made: for stage
// authors, at exit with --stats (every frame of the run) and live in the window's overlay (the
// last kRecent frames).
class FrameStats {
public:
    static constexpr size_t kRecent = 120;

    // With `wholeRun` false only the recent frames are kept.
    explicit FrameStats(bool wholeRun) : wholeRun_(wholeRun) {}
    void Add(const FrameCost& cost);

    // "frame costs over N frames:", then a line for each part: p50, p99 and max in
    // milliseconds, and one for the allocations a frame.
    std::string Report() const;
    // The same figures over the recent frames, as a table: lines, columns split by tabs.
    std::string Recent() const;
    // The recent frames' figures for a page to ask for: {"frames", "peakMemoryMB", "logicMs",
    // "drawListMs", "presentMs", "wholeMs" (each {"p50", "p99", "max"}), "allocations" where
    // counted}.
    nlohmann::json RecentJson() const;

private:
    struct Series {
        std::vector<double> logic, drawList, present, whole, allocations;
        void Add(const FrameCost& c);
    };
    bool wholeRun_;
    Series run_;
    std::vector<FrameCost> recent_;  // a ring of kRecent
    size_t next_ = 0;
};

}  // namespace ts
