/*
 * Reads a list through one descriptor, standard input or a file opened here; wait polls it before
 * a read, and a failed open or read leaves its errno in error_.
 */
#include "platform/list_source.h"

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

namespace gpsum {

bool names_regular_file(const char* name) {
    struct stat st;
    return ::stat(name, &st) == 0 && S_ISREG(st.st_mode);
}

list_source::~list_source() {
    // Only a successful open sets owned_, so descriptor 0 is never closed here.
    if (owned_ && fd_ >= 0) ::close(fd_);
}

void list_source::take_standard_input() { fd_ = 0; }

bool list_source::open(const char* name) {
    do fd_ = ::open(name, O_RDONLY | O_CLOEXEC);
    while (fd_ < 0 && errno == EINTR);
    if (fd_ < 0) {
        error_ = errno;
        return false;
    }
    owned_ = true;
    return true;
}

std::ptrdiff_t list_source::read(char* buffer, std::size_t size) {
    for (;;) {
        ssize_t n = ::read(fd_, buffer, size);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) error_ = errno;
        return n;
    }
}

bool list_source::wait(int milliseconds) {
#if defined(__EMSCRIPTEN__)
    // node's files under wasm32 have no poll: the read itself waits.
    (void)milliseconds;
    return true;
#else
    for (;;) {
        pollfd ready{fd_, POLLIN, 0};
        // poll reports a hang-up unasked: an empty pipe whose writers have all closed gives 1, and
        // the read then returns 0.
        int got = ::poll(&ready, 1, milliseconds);
        if (got < 0 && errno == EINTR) continue;
        // A failed poll is left to the read to report.
        return got != 0;
    }
#endif
}

}  // namespace gpsum
