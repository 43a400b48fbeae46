#pragma once
#include <chrono>

namespace ts {

// Times a call into SDL's renderer, adding to one total of the frame thread's per kind of call.
template <class Kind>
class TimedIn {
public:
    TimedIn() = default;
    ~TimedIn() { total() += std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count(); }
    TimedIn(const TimedIn&) = delete;
    TimedIn& operator=(const TimedIn&) = delete;

    // Seconds spent inside those calls since the program started.
    static double& total() {
        static double seconds = 0;
        return seconds;
    }

private:
    std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

// The calls that draw (clear, copy, geometry, flush, present): with the software renderer the
// filling of pixels happens inside them, work a graphics card does in a window, so that what
// the frame thread does besides can be told apart.
using InRenderer = TimedIn<struct Drawing>;
// The calls that make a texture or fill it (SDL_CreateTexture*, SDL_UpdateTexture): the frame
// thread's own work on any renderer (on OpenGL the copy into the driver's memory).
using InUpload = TimedIn<struct Uploading>;

}  // namespace ts
