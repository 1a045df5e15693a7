// A batch's folder list as the host delivers it: a named file or the
// standard input, read in blocks as it comes, with a wait that lets the
// batch do other work while a pipe or a terminal has nothing yet.
#pragma once

#include <cstddef>

namespace gpsum {

#if defined(_WIN32)
// The longest path the host takes, as bytes of a list's entry: the wide
// API's long paths reach 32767 UTF-16 units, rounded up here to 32 KiB.
inline constexpr std::size_t longest_host_path = 32 * 1024;
// Text files made here may end their lines in CR LF; no name ends in CR.
inline constexpr bool lines_may_end_in_cr_lf = true;
#else
// PATH_MAX, which bounds the path of every call.
inline constexpr std::size_t longest_host_path = 4096;
inline constexpr bool lines_may_end_in_cr_lf = false;
#endif

// Whether name (UTF-8) is a regular file, a link to one followed: what a
// batch looks at before taking an argument that is no folder as an archive.
bool names_regular_file(const char* name);

class list_source {
public:
    list_source() = default;
    // Closes the file it opened; the standard input stays open.
    ~list_source();
    list_source(const list_source&) = delete;
    list_source& operator=(const list_source&) = delete;

    // Reads the standard input from now on, in binary mode.
    void take_standard_input();
    // Opens the file of that name (UTF-8) for reading; false when it
    // cannot be opened, with error() the errno value that says why.
    bool open(const char* name);

    // Up to size bytes into buffer: the number read, 0 at the end of the
    // list, or -1 when the read fails (error() then says why).  An
    // interrupted read begins again.
    std::ptrdiff_t read(char* buffer, std::size_t size);
    // Waits up to milliseconds for the next read to have something to take
    // (bytes, the end, a failure): false when the time runs out first.  An
    // interrupted wait begins again.  Where the host cannot tell, true at
    // once, and the read waits as long as it takes.
    bool wait(int milliseconds);

    // The C library descriptor read from, or -1 before an open.
    int descriptor() const { return fd_; }
    int error() const { return error_; }

private:
    int fd_ = -1;
    bool owned_ = false;
    int error_ = 0;
};

}  // namespace gpsum
