/*
 * Lists a directory through the Win32 find calls. Either open checks that the path names a
 * directory and keeps its UTF-16 form in path_; no handle is held, so each read starts a new
 * search from that path. Failures return false with an errno value in error_.
 */
#include "platform/directory_reader.h"

#include "platform/windows/windows_files.h"

#include <cerrno>
#include <windows.h>

namespace gpsum {

namespace {

int errno_from(DWORD error) {
    switch (error) {
    case ERROR_ACCESS_DENIED: return EACCES;
    case ERROR_DIRECTORY: return ENOTDIR;
    case ERROR_FILENAME_EXCED_RANGE: return ENAMETOOLONG;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY: return ENOMEM;
    // Missing files and paths land here, as does every code not listed, such as a sharing
    // violation.
    default: return ENOENT;
    }
}

bool dot_or_dot_dot(const wchar_t* name) {
    return name[0] == L'.' && (name[1] == L'\0' || (name[1] == L'.' && name[2] == L'\0'));
}

// Windows opens nothing here: the directory is kept as its path, and
// looked at again when it is read.  A reparse point there is refused
// unless follow is set.
int looked_at(const std::string& path, std::wstring& wide, bool follow) {
    if (!dos::wide_from_utf8(path, wide)) return EILSEQ;
    DWORD attributes = GetFileAttributesW(wide.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return errno_from(GetLastError());
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) return ENOTDIR;
    if (!follow && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) return ELOOP;
    return 0;
}

}  // namespace

directory_reader::~directory_reader() = default;

bool directory_reader::open(const std::string& path) {
    error_ = looked_at(path, path_, true);
    return error_ == 0;
}

// The parent reader and the name go unused: the whole path is looked up, and a reparse point as
// its last part gives ELOOP.
bool directory_reader::open_below(const directory_reader&, const std::string&, const std::string& path) {
    error_ = looked_at(path, path_, false);
    return error_ == 0;
}

bool directory_reader::read(entry_visitor visit, void* context) {
    std::wstring pattern = path_;
    // A separator is added only where needed: C:\tmp becomes C:\tmp\*, but C: becomes C:*, that
    // drive's current directory.
    wchar_t last = pattern.empty() ? L'\\' : pattern.back();
    if (last != L'\\' && last != L'/' && last != L':') pattern += L'\\';
    pattern += L'*';
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &found, FindExSearchNameMatch, nullptr,
                                     FIND_FIRST_EX_LARGE_FETCH);
    if (search == INVALID_HANDLE_VALUE) {
        DWORD e = GetLastError();
        // Nothing matched, as in an empty drive root, which has no dot entries: a success without
        // visits.
        if (e == ERROR_FILE_NOT_FOUND) return true;
        error_ = errno_from(e);
        return false;
    }
    std::string name;
    bool going = true;
    do {
        // A name with no UTF-8 (a lone surrogate) is no folder a path could
        // name here, and is passed over.
        if (dot_or_dot_dot(found.cFileName) || !dos::utf8_from_wide(found.cFileName, name)) continue;
        // A junction or directory link is passed on as no directory, in line with open_below.
        bool directory = (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 &&
                         (found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0;
        going = visit(context, name.c_str(), directory);
    } while (going && FindNextFileW(search, &found));
    // Read before FindClose, which may change the last error. A visitor that stops the listing
    // counts as a normal end.
    DWORD e = going ? GetLastError() : ERROR_NO_MORE_FILES;
    FindClose(search);
    if (e != ERROR_NO_MORE_FILES) {
        error_ = errno_from(e);
        return false;
    }
    return true;
}

bool directory_reader::identify(dos::file_identity&) const { return false; }

}  // namespace gpsum
