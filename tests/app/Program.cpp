/*
 * Starts the toystage program as a child process with its own arguments and environment, and
 * collects what it prints, how it ends and what it used. The child's stdout and stderr share one
 * pipe, which is read to its end before the child is waited for. The child comes from posix_spawn,
 * or from fork and execve when it must first give up superuser rights.
 */
#include "Program.h"

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

extern char** environ;

namespace ts::test {

ProgramRun RunProgram(const std::vector<std::string>& args, const std::vector<std::string>& unset,
                      std::vector<std::string> set, bool unprivileged) {
    std::vector<std::string> all{TOYSTAGE_PROGRAM};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    // These pointers lead into the strings of `all`, which must not change until the child has
    // started.
    for (std::string& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<char*> env;
    for (char** e = environ; *e; ++e) {
        const std::string_view entry(*e);
        const bool dropped = std::any_of(unset.begin(), unset.end(), [&](const std::string& name) {
            // The '=' must follow directly, so unsetting DISPLAY leaves a variable such as
            // DISPLAY_X alone.
            return entry.size() > name.size() && entry.substr(0, name.size()) == name && entry[name.size()] == '=';
        });
        if (!dropped) env.push_back(*e);
    }
    for (std::string& s : set) env.push_back(s.data());
    env.push_back(nullptr);

    int pipeFds[2];
    ProgramRun run;
    if (pipe(pipeFds) != 0) return run;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 2);
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    pid_t pid = 0;
    int spawned = 0;
    if (unprivileged && geteuid() == 0) {
        // posix_spawn cannot change the user: a child of our own that execs once it has.
        pid = fork();
        if (pid == 0) {
            dup2(pipeFds[1], 1);
            dup2(pipeFds[1], 2);
            close(pipeFds[0]);
            if (setgid(65534) == 0 && setuid(65534) == 0) execve(argv[0], argv.data(), env.data());
            // Leaves without running the exit handlers copied from the test process.
            _exit(127);
        }
        spawned = pid > 0 ? 0 : -1;
    } else {
        spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), env.data());
    }
    posix_spawn_file_actions_destroy(&actions);
    // While this end stays open here, the read below would never see the end of the output.
    close(pipeFds[1]);
    char buffer[4096];
    // Reading comes before waiting: a child that fills the pipe would otherwise block forever.
    for (ssize_t n; (n = read(pipeFds[0], buffer, sizeof buffer)) > 0;) run.output.append(buffer, size_t(n));
    close(pipeFds[0]);
    int status = 0;
    rusage usage{};
    if (spawned == 0 && wait4(pid, &status, 0, &usage) == pid && WIFEXITED(status)) run.status = WEXITSTATUS(status);
    run.peakKiB = usage.ru_maxrss;
    run.cpuSeconds = double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                     double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    return run;
}

}  // namespace ts::test
