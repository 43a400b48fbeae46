#pragma once
// Runs the toystage program for a test and keeps what it said.
#include <string>
#include <vector>

namespace ts::test {

struct ProgramRun {
    int status = -1;     // the exit status; -1 when it did not exit normally
    std::string output;  // stdout and stderr together
    long peakKiB = 0;    // the program's largest resident size
    double cpuSeconds = 0;
};

// `unset` names environment variables the program does not get (DISPLAY, ...); `set` adds
// "NAME=value" ones. `unprivileged`: run by the user nobody when the test runs as the superuser,
// whom file permissions do not bind.
ProgramRun RunProgram(const std::vector<std::string>& args, const std::vector<std::string>& unset = {},
                      std::vector<std::string> set = {}, bool unprivileged = false);

}  // namespace ts::test
