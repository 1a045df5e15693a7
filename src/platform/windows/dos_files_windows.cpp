// The DOS file services over the Windows API.  DOS handles are small
// numbers; Windows handles are not, so a table maps one to the other, with
// 0 to 2 the standard handles.  Files are opened in binary mode underneath
// and without sharing restrictions: the streams do their own text mode.
#include "platform/dos_files.h"

#include <windows.h>

namespace gpsum::dos {

namespace {

// DOS keeps handles 0 to 4 for its standard devices; files get the rest.
constexpr int first_file_handle = 5;
HANDLE table[handle_limit];

result success(std::int32_t value) { return result{value, error_none}; }
result failure(int error) { return result{0, error}; }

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
    default: return error_general_failure;
    }
}

result last_error() { return failure(error_from(GetLastError())); }

HANDLE lookup(std::int16_t handle) {
    switch (handle) {
    case 0: return GetStdHandle(STD_INPUT_HANDLE);
    case 1: return GetStdHandle(STD_OUTPUT_HANDLE);
    case 2: return GetStdHandle(STD_ERROR_HANDLE);
    default:
        if (handle < first_file_handle || handle >= handle_limit || table[handle] == nullptr)
            return INVALID_HANDLE_VALUE;
        return table[handle];
    }
}

result handle_for(HANDLE h) {
    for (int i = first_file_handle; i < handle_limit; ++i) {
        if (table[i] == nullptr) {
            table[i] = h;
            return success(i);
        }
    }
    CloseHandle(h);
    return failure(error_too_many_open_files);
}

constexpr DWORD share_all = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

}  // namespace

result get_attributes(const char* name) {
    DWORD attributes = GetFileAttributesA(name);
    if (attributes == INVALID_FILE_ATTRIBUTES) return last_error();
    return success(static_cast<std::int32_t>(attributes & 0x3F));
}

result open(const char* name, access mode) {
    DWORD attributes = GetFileAttributesA(name);
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
        return failure(error_access_denied);
    DWORD wanted = mode == access::read_only ? GENERIC_READ : GENERIC_WRITE;
    HANDLE h = CreateFileA(name, wanted, share_all, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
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
    return handle_for(h);
}

result create(const char* name) {
    HANDLE h = CreateFileA(name, GENERIC_WRITE, share_all, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return last_error();
    return handle_for(h);
}

result device_info(std::int16_t handle) {
    HANDLE h = lookup(handle);
    if (h == INVALID_HANDLE_VALUE) return failure(error_invalid_handle);
    return success(GetFileType(h) == FILE_TYPE_CHAR ? device_info_is_device : 0);
}

result read(std::int16_t handle, void* buffer, std::uint16_t count) {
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

result write(std::int16_t handle, const void* buffer, std::uint16_t count) {
    HANDLE h = lookup(handle);
    if (h == INVALID_HANDLE_VALUE) return failure(error_invalid_handle);
    if (count == 0) {
        if (GetFileType(h) == FILE_TYPE_DISK && !SetEndOfFile(h)) return last_error();
        return success(0);
    }
    DWORD put = 0;
    if (!WriteFile(h, buffer, count, &put, nullptr)) return last_error();
    return success(static_cast<std::int32_t>(put));
}

result seek(std::int16_t handle, std::int32_t offset, origin from) {
    HANDLE h = lookup(handle);
    if (h == INVALID_HANDLE_VALUE) return failure(error_invalid_handle);
    DWORD method = from == origin::start ? FILE_BEGIN : from == origin::current ? FILE_CURRENT : FILE_END;
    LARGE_INTEGER move;
    move.QuadPart = offset;
    LARGE_INTEGER position;
    if (!SetFilePointerEx(h, move, &position, method)) return last_error();
    return success(static_cast<std::int32_t>(position.QuadPart));
}

result close(std::int16_t handle) {
    HANDLE h = lookup(handle);
    if (h == INVALID_HANDLE_VALUE || handle < first_file_handle) return failure(error_invalid_handle);
    table[handle] = nullptr;
    if (!CloseHandle(h)) return last_error();
    return success(0);
}

void terminate(int code) {
    // At once: no handler of the C library, no DLL detach.
    TerminateProcess(GetCurrentProcess(), static_cast<UINT>(code));
    ExitProcess(static_cast<UINT>(code));
}

}  // namespace gpsum::dos
