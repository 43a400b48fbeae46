/*
 * Starts one opener process per address and remembers its pid until it has been reaped. Each Open
 * first collects children that have already exited, so finished ones do not pile up as zombies.
 */
#include "system/PosixOpener.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstring>

#include "runtime/Log.h"
#include "system/OpenURL.h"

extern char** environ;

namespace ts {

PosixOpener::~PosixOpener() { Reap(false); }

bool PosixOpener::Open(const std::string& url) {
    Reap(false);
    if (!IsWebAddress(url)) return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);  // it reads nothing of ours
    // argv needs writable strings, hence the copies.
    std::string program = program_, address = url;
    char* argv[] = {program.data(), address.data(), nullptr};
    pid_t pid = 0;
    // posix_spawnp returns its error code instead of setting errno.
    int error = posix_spawnp(&pid, program.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0) {
        Log::Error("cannot start " + program_ + " to open a web address: " + std::strerror(error));
        return false;
    }
    children_.push_back(pid);
    return true;
}

void PosixOpener::WaitForChildren() { Reap(true); }

void PosixOpener::Reap(bool wait) {
    std::erase_if(children_, [wait](pid_t pid) {
        int status = 0;
        pid_t r;
        // With WNOHANG, 0 means still running, and only then is the pid kept; an interrupted call
        // is repeated.
        do r = waitpid(pid, &status, wait ? 0 : WNOHANG);
        while (r < 0 && errno == EINTR);
        return r != 0;  // exited, or not ours to wait for any more
    });
}

}  // namespace ts
