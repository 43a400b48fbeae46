/*
 * Replaces a file by steps that each need the one before: write a temporary, flush it, close it,
 * rename it over the target. The flag ok carries a failure past the remaining steps to one shared
 * clean-up.
 */
#include "content/AtomicWrite.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace fs = std::filesystem;

namespace ts {

bool WriteAtomically(const fs::path& file, const std::string& text, std::string& error, unsigned mode) {
    std::error_code ec;
    fs::create_directories(file.parent_path(), ec);
    if (ec) {
        error = "cannot make its folder: " + ec.message();
        return false;
    }
    fs::path temp = file;
    temp += ".tmp-" + std::to_string(getpid());
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode);
    bool ok = fd >= 0 && ::fchmod(fd, mode) == 0;  // as asked, whatever the umask says
    for (size_t done = 0; ok && done < text.size();) {
        // A write may take fewer bytes than asked, so the loop goes on from done.
        ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        ok = n > 0;
        if (ok) done += size_t(n);
    }
    ok = ok && ::fsync(fd) == 0;
    // The close stands first in the condition so that it runs even after a failure.
    if (fd >= 0) ok = ::close(fd) == 0 && ok;
    ok = ok && ::rename(temp.c_str(), file.c_str()) == 0;
    if (!ok) {
        error = std::strerror(errno);  // before the clean-up can change errno
        ::unlink(temp.c_str());
        return false;
    }
    // The rename itself is only durable once the folder is flushed too.
    if (int dir = ::open(file.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

}  // namespace ts
