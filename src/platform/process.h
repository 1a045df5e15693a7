// The process around a run: its end, and the host's file services for a
// folder.
#pragma once

#if defined(_WIN32)
#include "platform/windows/windows_files.h"
#else
#include "platform/posix/posix_files.h"
#endif

#include <string>
#include <vector>

namespace gpsum {

#if defined(_WIN32)
using host_files = dos::windows_files;
#else
using host_files = dos::posix_files;
#endif

// The host's file services for the folder at a path, which stays open
// while the object lives; the path is looked up once, when it is made.
class folder_files {
public:
    explicit folder_files(const char* path, dos::folder_rules rules = {});
    ~folder_files();
    folder_files(const folder_files&) = delete;
    folder_files& operator=(const folder_files&) = delete;

    // false when the folder cannot be entered; error() then says why, as
    // the host's error number.
    bool ok() const { return error_ == 0; }
    int error() const { return error_; }
    host_files& files() { return files_; }
    // The folder entered, as the services identify files; false where the
    // host cannot tell.
    bool identify(dos::file_identity& id) const;

private:
    int error_ = 0;
#if !defined(_WIN32)
    int fd_;
#endif
    host_files files_;
};

// The words of the command line as the modes take them: UTF-8 where the
// host hands main another encoding (Windows: the ANSI code page, which
// holds few of the names a folder may have), else main's own.
class command_words {
public:
    command_words(int argc, char** argv);
    int count() const { return count_; }
    char** words() const { return words_; }
    // Whether they are the host's words made UTF-8, not main's own.
    bool converted() const { return !pointers_.empty(); }

private:
    int count_;
    char** words_;
    std::vector<std::string> utf8_;
    std::vector<char*> pointers_;
};

// While it lives, a console shows as such the UTF-8 that the reports of
// converted words are written in, and gets its own code page back at the
// end, or at Ctrl-C (Windows; nothing elsewhere).  Output to a file or a
// pipe is the same bytes either way.
class utf8_console {
public:
    explicit utf8_console(const command_words& words);
    ~utf8_console();
    utf8_console(const utf8_console&) = delete;
    utf8_console& operator=(const utf8_console&) = delete;
};

// 4Ch: ends the process at once with the code; nothing is flushed and no
// end procedure runs.
[[noreturn]] void end_process(int code);

// Writes to the process's standard error (handle 2), retrying a partial
// write when whole is set, else in exactly one write.  false when not all
// of it went out.  Async-signal-safe.
bool write_standard_error(const char* bytes, unsigned count, bool whole = true);

// Ignores the signals a failed write would raise (a pipe with no reader, a
// file-size limit), so that such writes come back as errors.
void ignore_write_signals();

// Gives each of the standard streams (0, 1, 2) that is closed a stand-in
// that fails as a closed stream does (the null device, opened for the other
// direction), so that no file of a folder is opened under its number and
// takes what is written to it.
void guard_standard_streams();

// The file open as a C library descriptor (0, 1, 2, a list), as the
// folders' services see files; false when it is none or cannot be told.
bool identify_descriptor(int fd, dos::file_identity& id);

// Whether the standard output (1) or error (2) is a terminal (a console
// on Windows).
bool standard_stream_is_terminal(int stream);

// The processors this process may run on (as nproc counts them), at least 1.
unsigned processor_count();

// The most workers a batch can start: one where the build has no threads
// (wasm32 without them).
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
inline constexpr unsigned worker_limit = 1;
#else
inline constexpr unsigned worker_limit = ~0u;
#endif

// Gives the calling thread a descriptor table of its own, holding only the
// standard streams, where the host can (Linux): the opens and closes of a
// batch's workers then never wait on one another for the process's one
// table.  Called first thing by a worker, which opens and closes every
// file it uses itself; the copies of other threads' descriptors that the
// new table starts with are closed at once, so that none keeps a file or
// its lock alive.  Elsewhere, or when the system refuses, nothing changes.
void own_descriptor_table();

// The number of files the process may have open, after raising its own
// limit to the most it is allowed; 0 for no limit.
unsigned long open_file_limit();

}  // namespace gpsum
