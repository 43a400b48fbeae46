#pragma once
#include <chrono>

namespace ts {

// Times one call into SDL's renderer that draws (clear, copy, geometry, flush, present): with
// the software renderer the filling of pixels happens inside these calls, work a graphics card
// does in a window, so that what the frame thread does besides can be told apart. Frame thread.
class InRenderer {
public:
    InRenderer() = default;
    ~InRenderer() { total() += std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count(); }
    InRenderer(const InRenderer&) = delete;
    InRenderer& operator=(const InRenderer&) = delete;

    // Seconds spent inside those calls since the program started.
    static double& total() {
        static double seconds = 0;
        return seconds;
    }

private:
    std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

}  // namespace ts
