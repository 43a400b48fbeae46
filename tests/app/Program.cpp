/*
 * Runs TOYSTAGE_PROGRAM as a child process with an edited copy of the environment and gathers its
 * output through one pipe. The pipe is read to its end first, and only then is the child waited
 * for.
 */
#include "Program.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

extern char** environ;

namespace ts::test {

ProgramRun RunProgram(const std::vector<std::string>& args, const std::vector<std::string>& unset,
                      std::vector<std::string> set) {
    std::vector<std::string> all{TOYSTAGE_PROGRAM};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    // These pointers reach into the strings of `all`, which must not change until the spawn.
    for (std::string& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<char*> env;
    for (char** e = environ; *e; ++e) {
        const std::string_view entry(*e);
        // The name must be followed by '=', so DISPLAY does not drop DISPLAY_NUMBER=1.
        const bool dropped = std::any_of(unset.begin(), unset.end(), [&](const std::string& name) {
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
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), env.data());
    posix_spawn_file_actions_destroy(&actions);
    // With this end left open here, the read below would never see the end of the output.
    close(pipeFds[1]);
    char buffer[4096];
    // Reading comes before waiting, because a child facing a full pipe would never exit.
    for (ssize_t n; (n = read(pipeFds[0], buffer, sizeof buffer)) > 0;) run.output.append(buffer, size_t(n));
    close(pipeFds[0]);
    int status = 0;
    if (spawned == 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status)) run.status = WEXITSTATUS(status);
    return run;
}

}  // namespace ts::test
