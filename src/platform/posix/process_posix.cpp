// The process around a run on POSIX systems: its end, its standard error,
// its limits, and the folders' file services.
#include "platform/process.h"

#include <cerrno>
#include <cstdlib>
#include <csignal>
#include <fcntl.h>
#include <sched.h>
#include <dirent.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

namespace gpsum {

// main's words are the bytes of the names already.
command_words::command_words(int argc, char** argv) : count_(argc), words_(argv) {}

utf8_console::utf8_console(const command_words&) {}
utf8_console::~utf8_console() = default;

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

#ifdef __EMSCRIPTEN__
// emscripten marks every standard stream a terminal, a file or a pipe as
// well, so isatty says yes to all; node knows what they are.  A browser's
// module has no terminal at all.  (JavaScript, which clang-format would
// mangle: it splits ===.)
// clang-format off
EM_JS(int, node_stream_is_terminal, (int stream), {
    if (typeof process === "undefined" || !process.versions || !process.versions.node) return 0;
    return require("tty").isatty(stream) ? 1 : 0;
});
// clang-format on

bool standard_stream_is_terminal(int stream) { return node_stream_is_terminal(stream) == 1; }
#else
bool standard_stream_is_terminal(int stream) { return ::isatty(stream) == 1; }
#endif

void ignore_write_signals() {
    struct sigaction ignore = {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGPIPE, &ignore, nullptr);
    sigaction(SIGXFSZ, &ignore, nullptr);
}

void guard_standard_streams() {
    for (int fd = 0; fd <= 2; ++fd) {
        if (::fcntl(fd, F_GETFD) >= 0 || errno != EBADF) continue;
        // The lowest free number, which is this one: the lower are open.
        int opened = ::open("/dev/null", (fd == 0 ? O_WRONLY : O_RDONLY) | O_NOCTTY);
        if (opened >= 0 && opened != fd) {
            ::dup2(opened, fd);
            ::close(opened);
        }
    }
}

bool identify_descriptor(int fd, dos::file_identity& id) {
    struct stat st;
    if (fd < 0 || ::fstat(fd, &st) != 0) return false;
    id.device = static_cast<std::uint64_t>(st.st_dev);
    id.index = static_cast<std::uint64_t>(st.st_ino);
    return true;
}

unsigned processor_count() {
#if defined(__linux__)
    // The processors of the affinity mask, not all those online: a batch
    // pinned to two of them gets two workers.
    cpu_set_t set;
    if (::sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0)
        return static_cast<unsigned>(CPU_COUNT(&set));
#endif
    unsigned n = std::thread::hardware_concurrency();
    return n == 0 ? 1 : n;
}

void own_descriptor_table() {
#if defined(__linux__) && !defined(__EMSCRIPTEN__)
    if (::unshare(CLONE_FILES) != 0) return;
#if defined(SYS_close_range)
    if (::syscall(SYS_close_range, 3u, ~0u, 0u) == 0) return;
#endif
    // Kernels before close_range: the thread's descriptors as /proc lists
    // them, its own listing's left for last.
    DIR* listing = ::opendir("/proc/thread-self/fd");
    if (listing == nullptr) return;
    int own = ::dirfd(listing);
    int found[64];
    for (;;) {
        int count = 0;
        ::rewinddir(listing);
        while (dirent* e = ::readdir(listing)) {
            int fd = std::atoi(e->d_name);
            if (fd > 2 && fd != own && count < 64) found[count++] = fd;
        }
        if (count == 0) break;
        for (int i = 0; i < count; ++i) ::close(found[i]);
    }
    ::closedir(listing);
#endif
}

unsigned long open_file_limit() {
    struct rlimit limit;
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0) return 0;
    if (limit.rlim_cur < limit.rlim_max) {
        struct rlimit raised = limit;
        raised.rlim_cur = limit.rlim_max;
        if (::setrlimit(RLIMIT_NOFILE, &raised) == 0) limit = raised;
    }
    if (limit.rlim_cur == RLIM_INFINITY) return 0;
    return static_cast<unsigned long>(limit.rlim_cur);
}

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

folder_files::folder_files(const char* path, dos::folder_rules rules)
    : fd_(open_folder(path, error_)), files_(fd_, rules) {}

bool folder_files::identify(dos::file_identity& id) const { return identify_descriptor(fd_, id); }

folder_files::~folder_files() {
    if (fd_ >= 0) ::close(fd_);
}

}  // namespace gpsum
