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
