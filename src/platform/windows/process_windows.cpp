// The process around a run on Windows: its end, its standard error, and
// the folders' file services.
#include "platform/process.h"

#include <bit>
#include <cerrno>
#include <windows.h>

namespace gpsum {

void end_process(int code) {
    // At once: no handler of the C library, no DLL detach.
    TerminateProcess(GetCurrentProcess(), static_cast<UINT>(code));
    ExitProcess(static_cast<UINT>(code));
}

bool write_standard_error(const char* bytes, unsigned count, bool whole) {
    HANDLE h = GetStdHandle(STD_ERROR_HANDLE);
    while (count > 0) {
        DWORD put = 0;
        if (!WriteFile(h, bytes, count, &put, nullptr) || put == 0) return false;
        bytes += put;
        count -= put;
        if (!whole) return count == 0;
    }
    return true;
}

bool standard_stream_is_terminal(int stream) {
    DWORD mode = 0;
    return GetConsoleMode(GetStdHandle(stream == 1 ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE), &mode) != 0;
}

// Windows raises no signal for a failed write.
void ignore_write_signals() {}

// Files are opened as handles, never under the numbers of the C library's
// streams, and handles have no limit of their own.
void guard_standard_streams() {}
// No link of a folder can name one of the process's descriptors here.
bool identify_descriptor(int, dos::file_identity&) { return false; }
// Windows keeps one handle table a process, and it takes no lock a
// worker would wait on the others' for.
void own_descriptor_table() {}

unsigned long open_file_limit() { return 0; }

unsigned processor_count() {
    // The processors of the affinity mask, as on POSIX, when it leaves any
    // out; a mask covers one processor group, the count all of them.
    DWORD_PTR process_mask = 0, system_mask = 0;
    if (GetProcessAffinityMask(GetCurrentProcess(), &process_mask, &system_mask) && process_mask != 0 &&
        process_mask != system_mask)
        return static_cast<unsigned>(std::popcount(process_mask));
    DWORD n = GetActiveProcessorCount(ALL_PROCESSOR_GROUPS);
    return n == 0 ? 1 : static_cast<unsigned>(n);
}

folder_files::folder_files(const char* path, dos::folder_rules rules) : files_(path, rules) {
    std::wstring wide;
    if (!dos::wide_from_utf8(path, wide)) {
        error_ = EILSEQ;
        return;
    }
    DWORD attributes = GetFileAttributesW(wide.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        switch (GetLastError()) {
        case ERROR_ACCESS_DENIED: error_ = EACCES; break;
        case ERROR_DIRECTORY: error_ = ENOTDIR; break;
        case ERROR_NOT_ENOUGH_MEMORY:
        case ERROR_OUTOFMEMORY: error_ = ENOMEM; break;
        default: error_ = ENOENT;
        }
    } else if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
        error_ = ENOTDIR;
    }
}

folder_files::~folder_files() = default;

bool folder_files::identify(dos::file_identity&) const { return false; }

}  // namespace gpsum
