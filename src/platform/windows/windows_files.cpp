// The DOS file services over the Windows API.  DOS handles are small
// numbers; Windows handles are not, so a table maps one to the other, with
// 0 to 2 the standard handles.  Files are opened in binary mode underneath
// and without sharing restrictions: the streams do their own text mode.
// Names are UTF-8 here and UTF-16 to the system, through the wide API.
#include "platform/windows/windows_files.h"

#include "platform/process.h"

#include <bit>
#include <cerrno>
#include <climits>
#include <windows.h>

namespace gpsum::dos {

bool wide_from_utf8(std::string_view utf8, std::wstring& wide) {
    wide.clear();
    if (utf8.empty()) return true;
    if (utf8.size() > INT_MAX) return false;
    int size = static_cast<int>(utf8.size());
    int n = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), size, nullptr, 0);
    if (n <= 0) return false;
    wide.resize(static_cast<std::size_t>(n));
    return MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), size, wide.data(), n) == n;
}

bool utf8_from_wide(std::wstring_view wide, std::string& utf8, bool replace) {
    utf8.clear();
    if (wide.empty()) return true;
    if (wide.size() > INT_MAX / 3) return false;
    DWORD flags = replace ? 0 : WC_ERR_INVALID_CHARS;
    int size = static_cast<int>(wide.size());
    int n = WideCharToMultiByte(CP_UTF8, flags, wide.data(), size, nullptr, 0, nullptr, nullptr);
    if (n <= 0) return false;
    utf8.resize(static_cast<std::size_t>(n));
    return WideCharToMultiByte(CP_UTF8, flags, wide.data(), size, utf8.data(), n, nullptr, nullptr) == n;
}

namespace {

int error_from(DWORD e) {
    switch (e) {
    case ERROR_FILE_NOT_FOUND: return error_file_not_found;
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
    case ERROR_DIRECTORY:
    case ERROR_FILENAME_EXCED_RANGE:
    case ERROR_CANT_RESOLVE_FILENAME: return error_path_not_found;
    case ERROR_TOO_MANY_OPEN_FILES: return error_too_many_open_files;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
    case ERROR_NO_SYSTEM_RESOURCES:
    case ERROR_NONPAGED_SYSTEM_RESOURCES:
    case ERROR_PAGED_SYSTEM_RESOURCES:
    case ERROR_WORKING_SET_QUOTA:
    case ERROR_PAGEFILE_QUOTA:
    case ERROR_COMMITMENT_LIMIT: return error_not_enough_memory;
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

windows_files::windows_files(std::string folder) : folder_named_(wide_from_utf8(folder, folder_)) {}

windows_files::~windows_files() {
    for (handle_record& r : records_)
        if (r.handle != nullptr) CloseHandle(r.handle);
}

bool windows_files::path_of(const char* name, std::wstring& path) const {
    if (!folder_named_ || !wide_from_utf8(name, path)) return false;
    if (folder_.empty()) return true;
    std::wstring in_folder = folder_;
    // "C:" is the drive's current folder, not its root.
    wchar_t last = in_folder.back();
    if (last != L'\\' && last != L'/' && last != L':') in_folder += L'\\';
    path = in_folder + path;
    return true;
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
    std::wstring path;
    if (!path_of(name, path)) return failure(error_path_not_found);
    DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return last_error();
    return success(static_cast<std::int32_t>(attributes & 0x3F));
}

result windows_files::open(const char* name, access mode) {
    std::wstring path;
    if (!path_of(name, path)) return failure(error_path_not_found);
    DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
        return failure(error_access_denied);
    DWORD wanted = mode == access::read_only ? GENERIC_READ : GENERIC_WRITE;
    HANDLE h = CreateFileW(path.c_str(), wanted, share_all, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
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
    std::wstring path;
    if (!path_of(name, path)) return failure(error_path_not_found);
    HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, share_all, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL,
                           nullptr);
    if (h == INVALID_HANDLE_VALUE) return last_error();
    result handle = adopt(h);
    // A file made only to be refused a handle is not left behind.
    if (!handle.ok()) DeleteFileW(path.c_str());
    return handle;
}

result windows_files::remove(const char* name) {
    std::wstring path;
    if (!path_of(name, path)) return failure(error_path_not_found);
    if (!DeleteFileW(path.c_str())) return last_error();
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
    std::wstring pattern;
    if (!path_of("*", pattern)) return false;
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &found, FindExSearchNameMatch, nullptr,
                                     FIND_FIRST_EX_LARGE_FETCH);
    if (search == INVALID_HANDLE_VALUE) return GetLastError() == ERROR_FILE_NOT_FOUND;
    std::string name;
    do {
        // A name with a lone surrogate has no UTF-8 and is passed over: it
        // could be no name the run looks for.
        if (!utf8_from_wide(found.cFileName, name)) continue;
        if (!visit(context, name.c_str())) break;
    } while (FindNextFileW(search, &found));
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
