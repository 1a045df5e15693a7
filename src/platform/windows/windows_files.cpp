// The DOS file services over the Windows API.  DOS handles are small
// numbers; Windows handles are not, so a table maps one to the other, with
// 0 to 2 the standard handles.  Files are opened in binary mode underneath
// and without sharing restrictions: the streams do their own text mode.
// Names are UTF-8 here and UTF-16 to the system, through the wide API.
#include "platform/windows/windows_files.h"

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

// Reparse points that stand for another name (symbolic links, junctions,
// WSL's links) have this bit in their tag.
constexpr DWORD tag_name_surrogate = 0x20000000;
// Special files that WSL and AF_UNIX leave on NTFS.
constexpr DWORD tag_af_unix = 0x80000023;
constexpr DWORD tag_lx_fifo = 0x80000024;
constexpr DWORD tag_lx_chr = 0x80000025;
constexpr DWORD tag_lx_blk = 0x80000026;

// What a reparse point is, as a refusal; error_none for one whose filter
// makes it a file in its own right (a file on demand, a deduplicated file).
int reparse_kind(DWORD tag) {
    if ((tag & tag_name_surrogate) != 0) return error_symbolic_link;
    switch (tag) {
    case tag_af_unix: return error_socket;
    case tag_lx_fifo: return error_fifo;
    case tag_lx_chr:
    case tag_lx_blk: return error_device;
    default: return error_none;
    }
}

// The reparse tag of a name, which is not followed; 0 for none.
DWORD reparse_tag(const std::wstring& path) {
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileExW(path.c_str(), FindExInfoBasic, &found, FindExSearchNameMatch, nullptr, 0);
    if (search == INVALID_HANDLE_VALUE) return 0;
    FindClose(search);
    return (found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 ? found.dwReserved0 : 0;
}

// What an open handle is: error_none for something on a disk, with its
// attributes and reparse tag (0 for none); else why it is refused.
int handle_kind(HANDLE h, DWORD& attributes, DWORD& tag) {
    SetLastError(NO_ERROR);
    DWORD type = GetFileType(h);
    if (type == FILE_TYPE_PIPE) return error_fifo;
    if (type == FILE_TYPE_CHAR) return error_device;
    if (type != FILE_TYPE_DISK) return GetLastError() != NO_ERROR ? error_from(GetLastError()) : error_device;
    FILE_ATTRIBUTE_TAG_INFO info;
    if (!GetFileInformationByHandleEx(h, FileAttributeTagInfo, &info, sizeof info)) return error_from(GetLastError());
    attributes = info.FileAttributes;
    tag = (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 ? info.ReparseTag : 0;
    return error_none;
}

bool same_file(HANDLE a, HANDLE b) {
    BY_HANDLE_FILE_INFORMATION x, y;
    return GetFileInformationByHandle(a, &x) && GetFileInformationByHandle(b, &y) &&
           x.dwVolumeSerialNumber == y.dwVolumeSerialNumber && x.nFileIndexHigh == y.nFileIndexHigh &&
           x.nFileIndexLow == y.nFileIndexLow;
}

// The attributes of what the name leads to, read from it opened.  An
// emulation of Windows gives a host's FIFOs and devices no attributes
// otherwise; to DOS they are files, which an open then refuses.
result attributes_by_handle(const std::wstring& path, bool follow) {
    DWORD flags = FILE_FLAG_BACKUP_SEMANTICS | (follow ? 0 : FILE_FLAG_OPEN_REPARSE_POINT);
    HANDLE h = CreateFileW(path.c_str(), 0, share_all, nullptr, OPEN_EXISTING, flags, nullptr);
    if (h == INVALID_HANDLE_VALUE) return last_error();
    DWORD attributes = FILE_ATTRIBUTE_ARCHIVE;
    BY_HANDLE_FILE_INFORMATION info;
    bool known = true;
    if (GetFileType(h) == FILE_TYPE_DISK) {
        known = GetFileInformationByHandle(h, &info) != 0;
        if (known) attributes = info.dwFileAttributes;
    }
    DWORD e = GetLastError();
    CloseHandle(h);
    if (!known) return failure(error_from(e));
    return success(static_cast<std::int32_t>(attributes & 0x3F));
}

// The name as the folder holds it, in whatever case it was asked for.
std::wstring stored_name(const std::wstring& path) {
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileExW(path.c_str(), FindExInfoBasic, &found, FindExSearchNameMatch, nullptr, 0);
    if (search == INVALID_HANDLE_VALUE) return path;
    FindClose(search);
    std::size_t end = path.find_last_of(L"\\/:");
    return path.substr(0, end == std::wstring::npos ? 0 : end + 1) + found.cFileName;
}

// Whether the name is still that of the open file.
bool names_file(const std::wstring& path, HANDLE h) {
    HANDLE named = CreateFileW(path.c_str(), 0, share_all, nullptr, OPEN_EXISTING,
                               FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (named == INVALID_HANDLE_VALUE) return false;
    bool same = same_file(h, named);
    CloseHandle(named);
    return same;
}

// The whole of the file, present and future.  Waits for other handles'
// locks; where the file system has none, the file is used as it is.
bool lock_whole(HANDLE h, bool exclusive) {
    OVERLAPPED from_start{};
    return LockFileEx(h, exclusive ? LOCKFILE_EXCLUSIVE_LOCK : 0, 0, MAXDWORD, MAXDWORD, &from_start) != 0;
}

}  // namespace

windows_files::windows_files(std::string folder, folder_rules rules)
    : folder_named_(wide_from_utf8(folder, folder_)), rules_(rules) {}

windows_files::~windows_files() {
    for (handle_record& r : records_) {
        if (r.handle == nullptr) continue;
        // A temporary that never reached its close is not left behind: it
        // goes when its handle does.
        if (r.replacing >= 0) DeleteFileW(replacements_[r.replacing].temporary.c_str());
        release(r);
    }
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

windows_files::handle_record* windows_files::record_of(std::int16_t handle) {
    if (handle < first_file_handle || handle >= handle_limit || records_[handle].handle == nullptr) return nullptr;
    return &records_[handle];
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
            records_[i] = handle_record{};
            records_[i].handle = h;
            return success(i);
        }
    }
    CloseHandle(h);
    return failure(error_too_many_open_files);
}

// Closing the handle releases its lock too, but not always at once: the
// lock goes first.
bool windows_files::release(handle_record& r) {
    HANDLE h = r.handle;
    if (r.locked) {
        OVERLAPPED from_start{};
        UnlockFileEx(h, 0, MAXDWORD, MAXDWORD, &from_start);
    }
    r = handle_record{};
    return CloseHandle(h) != 0;
}

// An input refused for a reason that is not the folder's own, or (confined)
// because it is no regular file, ends the folder: see folder_refusal.
result windows_files::refuse_input(int error) {
    if (refusal_ == error_none && (lacks_resources(error) || not_regular(error))) refusal_ = error;
    return failure(error);
}

result windows_files::get_attributes(const char* name) {
    std::wstring path;
    if (!path_of(name, path)) return failure(error_path_not_found);
    bool follow = !rules_.confined || rules_.follow_symlinks;
    DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        int error = error_from(GetLastError());
        if (error == error_file_not_found || error == error_path_not_found) return failure(error);
        return attributes_by_handle(path, follow);
    }
    if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
        // What the name leads to, as DOS, which has no links, would see it.
        if (follow) return attributes_by_handle(path, true);
        // Confined, a link is looked at itself: what it names may be
        // outside, and its own attributes tell nothing of that.  Its open
        // says what it is.
        if (reparse_kind(reparse_tag(path)) == error_symbolic_link)
            attributes &= ~DWORD{FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY};
    }
    return success(static_cast<std::int32_t>(attributes & 0x3F));
}

// Opens path as rules_.confined has it: the name itself, never followed
// unless rules_.follow_symlinks, and nothing but a file on a disk.  The
// checks are made on the open handle, so that the name cannot change
// between the check and the use.
result windows_files::open_confined(const std::wstring& path, access mode, unsigned long& attributes, void*& h) {
    DWORD wanted = mode == access::read_only ? GENERIC_READ : GENERIC_WRITE;
    h = CreateFileW(path.c_str(), wanted, share_all, nullptr, OPEN_EXISTING,
                    FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        DWORD e = GetLastError();
        // A link to a directory opens as neither: the name is looked at
        // again to say what it is.
        int kind = e == ERROR_ACCESS_DENIED && !rules_.follow_symlinks ? reparse_kind(reparse_tag(path)) : error_none;
        return failure(kind != error_none ? kind : error_from(e));
    }
    DWORD tag = 0;
    int kind = handle_kind(h, attributes, tag);
    if (kind == error_none && tag != 0) {
        kind = reparse_kind(tag);
        bool link = kind == error_symbolic_link;
        if (kind == error_none || (link && rules_.follow_symlinks)) {
            // Opened again through the reparse point: a link to what it
            // names, which must be a regular file; any other to the file
            // its filter presents, which must be the one just opened.
            HANDLE through = CreateFileW(path.c_str(), wanted, share_all, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                                         nullptr);
            DWORD e = GetLastError();
            bool same = through != INVALID_HANDLE_VALUE && (link || same_file(h, through));
            CloseHandle(h);
            h = through;
            if (h == INVALID_HANDLE_VALUE) {
                // A link that leads round in a circle is refused as a link.
                return failure(link && e == ERROR_CANT_RESOLVE_FILENAME ? error_symbolic_link : error_from(e));
            }
            // Not the same: the name changed between the two opens.
            kind = same ? handle_kind(h, attributes, tag) : error_access_denied;
        }
    }
    if (kind != error_none) {
        CloseHandle(h);
        h = INVALID_HANDLE_VALUE;
        return failure(kind);
    }
    return success(0);
}

result windows_files::open(const char* name, access mode) {
    bool reading = mode == access::read_only;
    if (!reading && refusal_ != error_none) return failure(refusal_);
    auto refused = [&](int error) { return reading ? refuse_input(error) : failure(error); };
    std::wstring path;
    if (!path_of(name, path)) return refused(error_path_not_found);
    HANDLE h = INVALID_HANDLE_VALUE;
    unsigned long attributes = 0;
    if (rules_.confined) {
        result opened = open_confined(path, mode, attributes, h);
        if (!opened.ok()) return refused(opened.error);
    } else {
        DWORD named = GetFileAttributesW(path.c_str());
        if (named != INVALID_FILE_ATTRIBUTES && (named & FILE_ATTRIBUTE_DIRECTORY) != 0)
            return failure(error_access_denied);
        DWORD wanted = reading ? GENERIC_READ : GENERIC_WRITE;
        h = CreateFileW(path.c_str(), wanted, share_all, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (h == INVALID_HANDLE_VALUE) return refused(error_from(GetLastError()));
        // A device is opened as DOS opens it, with no attributes to check.
        BY_HANDLE_FILE_INFORMATION info;
        if (GetFileType(h) == FILE_TYPE_DISK) {
            if (GetFileInformationByHandle(h, &info)) {
                attributes = info.dwFileAttributes;
            } else if (!reading) {
                CloseHandle(h);
                return failure(error_access_denied);
            }
        }
    }
    // Windows refuses to write a read-only file, but an emulation of it may
    // run as a user whom the host lets write anything: the attribute is
    // checked on the open handle as well.
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 || (!reading && (attributes & FILE_ATTRIBUTE_READONLY) != 0)) {
        CloseHandle(h);
        return failure(error_access_denied);
    }
    if (rules_.confined && shares_bytes(h, reading)) {
        CloseHandle(h);
        return failure(error_hard_link);
    }
    if (!reading && rules_.replace) {
        CloseHandle(h);
        // The rename keeps the name's case, as writing in place would.
        return open_temporary(name, stored_name(path), attributes);
    }
    result handle = adopt(h);
    if (!handle.ok()) return refused(handle.error);
    // A writer holds the file alone from before its truncation to its
    // close, so that no other run or check sees it half made.  The lock is
    // the handle's own: its writes go through.
    if (!reading) records_[handle.value].locked = lock_whole(h, true);
    return handle;
}

// Confined: a file to be written in place that has another name, or that
// this object read as an input (a link followed to it): writing it would
// change what that name holds too.  A file opened for reading is noted as
// the input instead.  A rename (rules.replace) splits the names.
bool windows_files::shares_bytes(void* h, bool reading) {
    BY_HANDLE_FILE_INFORMATION info;
    if (!GetFileInformationByHandle(h, &info)) return false;
    file_identity id;
    id.device = info.dwVolumeSerialNumber;
    id.index = (std::uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow;
    if (reading) {
        input_ = id;
        input_known_ = true;
        return false;
    }
    if (rules_.replace) return false;
    return info.nNumberOfLinks > 1 || (input_known_ && input_.device == id.device && input_.index == id.index);
}

result windows_files::create(const char* name) {
    if (refusal_ != error_none) return failure(refusal_);
    std::wstring path;
    if (!path_of(name, path)) return failure(error_path_not_found);
    if (rules_.replace) return open_temporary(name, path, 0);
    HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, share_all, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return last_error();
    result handle = adopt(h);
    // A file made only to be refused a handle is not left behind.
    if (!handle.ok()) {
        DeleteFileW(path.c_str());
        return handle;
    }
    records_[handle.value].locked = lock_whole(h, true);
    return handle;
}

// The file that takes name's new bytes, ".NAME.gpsum-tmp" beside it, made
// anew with the attributes of the old file and held alone (a
// second run on the folder waits for it); one that an earlier run left, or
// that is no regular file, is removed first.
result windows_files::open_temporary(const char* name, const std::wstring& target, unsigned long attributes) {
    int slot = 0;
    while (slot < replacement_count && replacements_[slot].used) ++slot;
    if (slot == replacement_count) return failure(error_too_many_open_files);
    std::wstring temporary;
    if (!path_of((std::string(".") + name + ".gpsum-tmp").c_str(), temporary)) return failure(error_path_not_found);
    const wchar_t* t = temporary.c_str();
    DWORD kept = attributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE |
                               FILE_ATTRIBUTE_NOT_CONTENT_INDEXED);
    if (kept == 0) kept = FILE_ATTRIBUTE_NORMAL;
    for (int attempt = 0; attempt < 16; ++attempt) {
        HANDLE h = CreateFileW(t, GENERIC_WRITE, share_all, nullptr, CREATE_NEW, kept, nullptr);
        if (h == INVALID_HANDLE_VALUE && GetLastError() != ERROR_FILE_EXISTS && GetLastError() != ERROR_ALREADY_EXISTS)
            return last_error();
        bool ours = h != INVALID_HANDLE_VALUE;
        if (!ours) {
            // Left by a run that is gone, or held by one under way: wait for
            // its hold, then remove it if it is still there.
            h = CreateFileW(t, GENERIC_WRITE, share_all, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
            if (h == INVALID_HANDLE_VALUE) {
                if (GetLastError() == ERROR_FILE_NOT_FOUND) continue;
                if (!DeleteFileW(t)) return last_error();
                continue;
            }
        }
        lock_whole(h, true);
        bool still_named = names_file(temporary, h);
        if (!ours || !still_named) {
            // Removed once the handle is closed.
            if (still_named) DeleteFileW(t);
            CloseHandle(h);
            continue;
        }
        result handle = adopt(h);
        if (!handle.ok()) {
            DeleteFileW(t);
            return handle;
        }
        handle_record& r = records_[handle.value];
        r.locked = true;
        r.replacing = static_cast<signed char>(slot);
        replacement& p = replacements_[slot];
        p.used = true;
        p.temporary = std::move(temporary);
        p.target = target;
        return handle;
    }
    return failure(error_access_denied);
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
        return refuse_input(error_from(GetLastError()));
    }
    return success(static_cast<std::int32_t>(got));
}

result windows_files::write(std::int16_t handle, const void* buffer, std::uint16_t count) {
    HANDLE h = lookup(handle);
    if (h == INVALID_HANDLE_VALUE) return failure(error_invalid_handle);
    handle_record* r = record_of(handle);
    if (count == 0) {
        if (!SetEndOfFile(h)) {
            if (r != nullptr) r->write_failed = true;
            return last_error();
        }
        return success(0);
    }
    DWORD put = 0;
    bool written = WriteFile(h, buffer, count, &put, nullptr) != 0;
    if (r != nullptr && (!written || put != count)) r->write_failed = true;
    if (!written) return last_error();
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
    handle_record* r = record_of(handle);
    if (r == nullptr) return failure(error_invalid_handle);
    HANDLE h = r->handle;
    int error = error_none;
    if (r->replacing >= 0) {
        // The new bytes reach the disk before the name does, so that a
        // power cut leaves the old file or the new one.  The temporary is
        // renamed while still held: no other run takes it for a leftover.
        replacement& p = replacements_[r->replacing];
        bool whole = !r->write_failed && FlushFileBuffers(h) &&
                     MoveFileExW(p.temporary.c_str(), p.target.c_str(),
                                 MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
        if (!whole) {
            error = r->write_failed ? error_general_failure : error_from(GetLastError());
            DeleteFileW(p.temporary.c_str());
        }
        p = replacement{};
    }
    if (!release(*r)) return last_error();
    if (error != error_none) return failure(error);
    return success(0);
}

bool windows_files::end_of_data(std::int16_t handle) {
    if (handle < first_file_handle || handle >= handle_limit) return false;
    return records_[handle].handle == nullptr || records_[handle].end_mark;
}

void windows_files::mark_end_of_data(std::int16_t handle) {
    if (handle_record* r = record_of(handle)) r->end_mark = true;
}

result windows_files::lock_for_reading(std::int16_t handle) {
    if (handle_record* r = record_of(handle)) r->locked = lock_whole(r->handle, false);
    return success(0);
}

bool windows_files::length_of(std::int16_t handle, std::int64_t& length) {
    handle_record* r = record_of(handle);
    LARGE_INTEGER size;
    if (r == nullptr || !GetFileSizeEx(r->handle, &size)) return false;
    length = static_cast<std::int64_t>(size.QuadPart);
    return true;
}

// Asked of a check's two files only: one call on the open handle.
bool windows_files::modified_time(std::int16_t handle, file_time& time) {
    handle_record* r = record_of(handle);
    FILETIME written;
    if (r == nullptr || !GetFileTime(r->handle, nullptr, nullptr, &written)) return false;
    // 100-nanosecond ticks since 1601, from which the Unix epoch is
    // 11644473600 seconds.
    std::uint64_t ticks = (static_cast<std::uint64_t>(written.dwHighDateTime) << 32) | written.dwLowDateTime;
    time.seconds = static_cast<std::int64_t>(ticks / 10000000) - 11644473600;
    time.nanoseconds = static_cast<std::int32_t>(ticks % 10000000) * 100;
    return true;
}

bool windows_files::list(entry_visitor visit, void* context) {
    std::wstring pattern;
    if (!path_of("*", pattern)) return false;
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &found, FindExSearchNameMatch, nullptr,
                                     FIND_FIRST_EX_LARGE_FETCH);
    // A folder that cannot be listed for lack of resources cannot say
    // whether a name is there in another case: that ends the folder too.
    if (search == INVALID_HANDLE_VALUE) {
        DWORD e = GetLastError();
        if (e == ERROR_FILE_NOT_FOUND) return true;
        refuse_input(error_from(e));
        return false;
    }
    std::string name;
    bool going = true;
    do {
        // A name with a lone surrogate has no UTF-8 and is passed over: it
        // could be no name the run looks for.
        if (!utf8_from_wide(found.cFileName, name)) continue;
        going = visit(context, name.c_str());
    } while (going && FindNextFileW(search, &found));
    DWORD e = going ? GetLastError() : ERROR_NO_MORE_FILES;
    FindClose(search);
    if (e != ERROR_NO_MORE_FILES) {
        refuse_input(error_from(e));
        return false;
    }
    return true;
}

}  // namespace gpsum::dos
