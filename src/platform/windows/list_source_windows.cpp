#include "platform/list_source.h"

#include "platform/windows/windows_files.h"

#include <cerrno>
#include <fcntl.h>
#include <io.h>
#include <string>
#include <sys/stat.h>

namespace gpsum {

bool names_regular_file(const char* name) {
    std::wstring wide;
    struct _stat64 st;
    return dos::wide_from_utf8(name, wide) && ::_wstat64(wide.c_str(), &st) == 0 && (st.st_mode & _S_IFREG) != 0;
}

list_source::~list_source() {
    if (owned_ && fd_ >= 0) ::_close(fd_);
}

void list_source::take_standard_input() {
    fd_ = 0;
    _setmode(0, _O_BINARY);
}

bool list_source::open(const char* name) {
    // The name is UTF-8, as every name here; the C library's narrow open
    // would take it in the ANSI code page.
    std::wstring wide;
    if (!dos::wide_from_utf8(name, wide)) {
        error_ = EILSEQ;
        return false;
    }
    do fd_ = ::_wopen(wide.c_str(), _O_RDONLY | _O_BINARY);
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
        int n = ::_read(fd_, buffer, static_cast<unsigned>(size));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) error_ = errno;
        return n;
    }
}

// The C library here has no poll for a pipe or a console: the read waits
// as long as it takes.
bool list_source::wait(int) { return true; }

}  // namespace gpsum
