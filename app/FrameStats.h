#pragma once
#include <string>
#include <vector>

namespace ts {

// What each frame cost on the frame thread, split into the stage's logic, building the draw
// list, and the backend drawing and showing it; reported at exit by --stats for stage authors.
class FrameStats {
public:
    void Add(double logic, double drawList, double present);  // seconds
    // "frames: N", then a line for each part: p50, p99 and max in milliseconds.
    std::string Report() const;

private:
    std::vector<double> logic_, drawList_, present_, total_;
};

}  // namespace ts
