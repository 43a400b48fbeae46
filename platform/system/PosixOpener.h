#pragma once
#include <sys/types.h>

#include <string>
#include <vector>

#include "system/SystemOpener.h"

namespace ts {

// The system opener of POSIX desktops: starts the opener program (xdg-open) with the web
// address as its one argument, through posix_spawnp. No shell runs and no command line is
// made of text, so nothing in the address can become a command. It checks the address again
// before it starts anything, and reaps its children without waiting for them.
class PosixOpener : public SystemOpener {
public:
    explicit PosixOpener(std::string program = "xdg-open") : program_(std::move(program)) {}
    ~PosixOpener() override;

    bool Open(const std::string& url) override;

    // Waits until every opener started so far has exited.
    void WaitForChildren();

private:
    void Reap(bool wait);

    std::string program_;
    std::vector<pid_t> children_;
};

}  // namespace ts
