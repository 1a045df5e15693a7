// The DOS file services over the Windows API.  DOS handles are small
// numbers; Windows handles are not, so a table maps one to the other, with
// 0 to 2 the standard handles.  Files are opened in binary mode underneath
// and without sharing restrictions: the streams do their own text mode.
#include "platform/windows/windows_files.h"

#include "platform/process.h"

#include <bit>
#include <cerrno>
#include <windows.h>

namespace gpsum::dos {

namespace {

int error_from(DWORD e) {
    switch (e) {
    case ERROR_FILE_NOT_FOUND: return error_file_not_found;
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME: return error_path_not_found;
    case ERROR_TOO_MANY_OPEN_FILES: return error_too_many_open_files;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_WRITE_PROTECT: return error_access_denied;
    case ERROR_INVALID_HANDLE: return error_invalid_handle;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS: return error_file_exists;
    default: return error_general_failure;
    }
}

result last_error() { return failure(error_from(GetLastError())); }

constexpr DWORD share_all = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

}  // namespace

windows_files::windows_files(std::string folder) : folder_(std::move(folder)) {}

windows_files::~windows_files() {
    for (handle_record& r : records_)
        if (r.handle != nullptr) CloseHandle(r.handle);
}

std::string windows_files::path_of(const char* name) const {
    if (folder_.empty()) return name;
    std::string path = folder_;
    if (path.back() != '\\' && path.back() != '/') path += '\\';
    return path + name;
}

void* windows_files::lookup(std::int16_t handle) const {
    switch (handle) {
    case 0: return GetStdHandle(STD_INPUT_HANDLE);
    case 1: return GetStdHandle(STD_OUTPUT_HANDLE);
    case 2: return GetStdHandle(STD_ERROR_HANDLE);
    default:
        if (handle < first_file_handle || handle >= handle_limit || records_[handle].handle == nullptr)
            return INVALID_HANDLE_VALUE;
        return records_[handle].handle;
    }
}

result windows_files::adopt(void* h) {
    for (int i = first_file_handle; i < handle_limit; ++i) {
        if (records_[i].handle == nullptr) {
            records_[i] = handle_record{h, false};
            return success(i);
        }
    }
    CloseHandle(h);
    return failure(error_too_many_open_files);
}

result windows_files::get_attributes(const char* name) {
    DWORD attributes = GetFileAttributesA(path_of(name).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return last_error();
    return success(static_cast<std::int32_t>(attributes & 0x3F));
}

result windows_files::open(const char* name, access mode) {
    std::string path = path_of(name);
    DWORD attributes = GetFileAttributesA(path.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
        return failure(error_access_denied);
    DWORD wanted = mode == access::read_only ? GENERIC_READ : GENERIC_WRITE;
    HANDLE h = CreateFileA(path.c_str(), wanted, share_all, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return last_error();
    // Windows refuses to write a read-only file, but an emulation of it may
    // run as a user whom the host lets write anything: the attribute is
    // checked on the open handle as well.
    BY_HANDLE_FILE_INFORMATION info;
    if (mode == access::write_only && GetFileType(h) == FILE_TYPE_DISK &&
        (!GetFileInformationByHandle(h, &info) || (info.dwFileAttributes & FILE_ATTRIBUTE_READONLY) != 0)) {
        CloseHandle(h);
        return failure(error_access_denied);
    }
    return adopt(h);
}

result windows_files::create(const char* name) {
    std::string path = path_of(name);
    HANDLE h = CreateFileA(path.c_str(), GENERIC_WRITE, share_all, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL,
                           nullptr);
    if (h == INVALID_HANDLE_VALUE) return last_error();
    result handle = adopt(h);
    // A file made only to be refused a handle is not left behind.
    if (!handle.ok()) DeleteFileA(path.c_str());
    return handle;
}

result windows_files::remove(const char* name) {
    if (!DeleteFileA(path_of(name).c_str())) return last_error();
    return success(0);
}

result windows_files::device_info(std::int16_t handle) {
    HANDLE h = lookup(handle);
    if (h == INVALID_HANDLE_VALUE) return failure(error_invalid_handle);
    // Whatever cannot be truncated counts as a device: consoles, NUL, pipes.
    return success(GetFileType(h) == FILE_TYPE_DISK ? 0 : device_info_is_device);
}

result windows_files::read(std::int16_t handle, void* buffer, std::uint16_t count) {
    HANDLE h = lookup(handle);
    if (h == INVALID_HANDLE_VALUE) return failure(error_invalid_handle);
    DWORD got = 0;
    if (!ReadFile(h, buffer, count, &got, nullptr)) {
        // A pipe whose writer has gone is at its end, not in error.
        if (GetLastError() == ERROR_BROKEN_PIPE) return success(0);
        return last_error();
    }
    return success(static_cast<std::int32_t>(got));
}

result windows_files::write(std::int16_t handle, const void* buffer, std::uint16_t count) {
    HANDLE h = lookup(handle);
    if (h == INVALID_HANDLE_VALUE) return failure(error_invalid_handle);
    if (count == 0) {
        if (!SetEndOfFile(h)) return last_error();
        return success(0);
    }
    DWORD put = 0;
    if (!WriteFile(h, buffer, count, &put, nullptr)) return last_error();
    return success(static_cast<std::int32_t>(put));
}

result windows_files::seek(std::int16_t handle, std::int32_t offset, origin from) {
    HANDLE h = lookup(handle);
    if (h == INVALID_HANDLE_VALUE) return failure(error_invalid_handle);
    DWORD method = from == origin::start ? FILE_BEGIN : from == origin::current ? FILE_CURRENT : FILE_END;
    LARGE_INTEGER move;
    move.QuadPart = offset;
    LARGE_INTEGER position;
    if (!SetFilePointerEx(h, move, &position, method)) return last_error();
    return success(static_cast<std::int32_t>(position.QuadPart));
}

result windows_files::close(std::int16_t handle) {
    HANDLE h = lookup(handle);
    if (h == INVALID_HANDLE_VALUE || handle < first_file_handle) return failure(error_invalid_handle);
    records_[handle] = handle_record{};
    if (!CloseHandle(h)) return last_error();
    return success(0);
}

bool windows_files::end_of_data(std::int16_t handle) {
    if (handle < first_file_handle || handle >= handle_limit) return false;
    return records_[handle].handle == nullptr || records_[handle].end_mark;
}

void windows_files::mark_end_of_data(std::int16_t handle) {
    if (handle >= first_file_handle && handle < handle_limit && records_[handle].handle != nullptr)
        records_[handle].end_mark = true;
}

bool windows_files::list(entry_visitor visit, void* context) {
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA(path_of("*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return false;
    do {
        if (!visit(context, found.cFileName)) break;
    } while (FindNextFileA(search, &found));
    FindClose(search);
    return true;
}

}  // namespace gpsum::dos

namespace gpsum {

void end_process(int code) {
    // At once: no handler of the C library, no DLL detach.
    TerminateProcess(GetCurrentProcess(), static_cast<UINT>(code));
    ExitProcess(static_cast<UINT>(code));
}

}  // namespace gpsum

namespace gpsum {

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

}  // namespace gpsum

namespace gpsum {

// Windows raises no signal for a failed write.
void ignore_write_signals() {}

// Files are opened as handles, never under the numbers of the C library's
// streams, and handles have no limit of their own.
void guard_standard_streams() {}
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

}  // namespace gpsum

namespace gpsum {

folder_files::folder_files(const char* path, dos::folder_rules) : files_(path) {
    DWORD attributes = GetFileAttributesA(path);
    if (attributes == INVALID_FILE_ATTRIBUTES) error_ = ENOENT;
    else if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) error_ = ENOTDIR;
}

folder_files::~folder_files() = default;

}  // namespace gpsum

#include "platform/interrupts.h"

namespace gpsum {

// The console's Ctrl-C ends the process through its own handler; nothing
// is watched here.
struct interrupt_watch::state {};
interrupt_watch::interrupt_watch(const std::atomic<int>&) : state_(nullptr) {}
interrupt_watch::~interrupt_watch() = default;
bool interrupt_watch::requested() const { return false; }
void interrupt_watch::enter_write() {}
void interrupt_watch::leave_write() {}

}  // namespace gpsum
