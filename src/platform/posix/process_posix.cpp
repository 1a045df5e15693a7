#include "platform/process.h"

#include <cerrno>
#include <unistd.h>

namespace gpsum {

void end_process(int code) { ::_exit(code); }

bool write_standard_error(const char* bytes, unsigned count, bool whole) {
    while (count > 0) {
        ssize_t n = ::write(2, bytes, count);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        bytes += n;
        count -= static_cast<unsigned>(n);
        if (!whole) return count == 0;
    }
    return true;
}

}  // namespace gpsum

#include <csignal>

namespace gpsum {

void ignore_write_signals() {
    struct sigaction ignore = {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGPIPE, &ignore, nullptr);
    sigaction(SIGXFSZ, &ignore, nullptr);
}

}  // namespace gpsum

#include <fcntl.h>

namespace gpsum {

namespace {

// As `cd path` needs it: search permission, no read permission.
int open_folder(const char* path, int& error) {
#ifdef O_PATH
    constexpr int flags = O_PATH | O_DIRECTORY | O_CLOEXEC;
#else
    constexpr int flags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
#endif
    int fd;
    do fd = ::open(path, flags);
    while (fd < 0 && errno == EINTR);
    error = fd < 0 ? errno : 0;
    return fd;
}

}  // namespace

folder_files::folder_files(const char* path) : fd_(open_folder(path, error_)), files_(fd_) {}

folder_files::~folder_files() {
    if (fd_ >= 0) ::close(fd_);
}

}  // namespace gpsum
