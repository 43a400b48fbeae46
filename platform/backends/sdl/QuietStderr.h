#pragma once
#if defined(__unix__) && !defined(__EMSCRIPTEN__)
#include <fcntl.h>
#include <unistd.h>
#endif

namespace ts {

// Keeps what libraries print to the console while it lives out of sight: the sound library
// lists each device it fails to open, and the program says what matters in one line of its own.
class QuietStderr {
public:
#if defined(__unix__) && !defined(__EMSCRIPTEN__)
    QuietStderr() : saved_(dup(STDERR_FILENO)) {
        const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
        if (saved_ < 0 || null < 0 || dup2(null, STDERR_FILENO) < 0) Restore();
        if (null >= 0) close(null);
    }
    ~QuietStderr() { Restore(); }

private:
    void Restore() {
        if (saved_ < 0) return;
        dup2(saved_, STDERR_FILENO);
        close(saved_);
        saved_ = -1;
    }
    int saved_;
#else
    QuietStderr() {}  // the browser's console keeps everything (not trivial: no unused-variable warning)
#endif
public:
    QuietStderr(const QuietStderr&) = delete;
    QuietStderr& operator=(const QuietStderr&) = delete;
};

}  // namespace ts
