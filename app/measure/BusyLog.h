#pragma once
// --busy-out: the stretches of a run in which something goes on on the stage, a timed sequence
// running or a video playing, so that a check can hold the run's sound against them
// (tools/silences: nothing happens in silence).
#include <set>
#include <string>
#include <vector>

namespace ts {

class Stage;

class BusyLog {
public:
    // Whether something goes on on the stage now, as the log counts it: a timed sequence runs or
    // a video plays (the browser keeps the screen on meanwhile).
    static bool Busy(Stage& stage);

    // After each frame: `from` and `to`, the stage seconds the frame stepped over.
    void Frame(Stage& stage, double from, double to);

    // One stretch a line, "FROM TO WHAT": seconds, then the types of the components whose
    // sequences ran in it and "video" when a video played, after a comment line saying so.
    bool Write(const std::string& file, std::string& error) const;

private:
    struct Stretch {
        double from = 0, to = 0;
        std::set<std::string> what;
    };
    std::vector<Stretch> stretches_;
    bool open_ = false;  // the last stretch goes on with the next busy frame
};

}  // namespace ts
