#include "platform/directory_reader.h"

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace gpsum {

namespace {

int open_retried(int at, const char* name, int flags) {
    int fd;
    do fd = ::openat(at, name, flags);
    while (fd < 0 && errno == EINTR);
    return fd;
}

// A directory of its own, not a link to one; the entry's type when the
// file system gives it, else the entry itself looked at.
bool entry_is_directory(int dir, const char* name, unsigned char type) {
    if (type != DT_UNKNOWN) return type == DT_DIR;
    struct stat st;
    return ::fstatat(dir, name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode);
}

bool dot_or_dot_dot(const char* name) {
    return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

}  // namespace

directory_reader::~directory_reader() {
    if (fd_ >= 0) ::close(fd_);
}

bool directory_reader::open(const std::string& path) {
    fd_ = open_retried(AT_FDCWD, path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    error_ = fd_ < 0 ? errno : 0;
    return fd_ >= 0;
}

bool directory_reader::open_below(const directory_reader& parent, const std::string& name, const std::string&) {
    fd_ = open_retried(parent.fd_, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    error_ = fd_ < 0 ? errno : 0;
    return fd_ >= 0;
}

bool directory_reader::read(entry_visitor visit, void* context) {
#if defined(__linux__) || defined(__EMSCRIPTEN__)
    // Straight from the system, as the folders' listing reads them.  Under
    // node a name that is not UTF-8 comes as one that cannot be looked up,
    // and the block holding it fails with ENOENT, which readdir would take
    // for the end of the directory: the folder is reported as unreadable
    // rather than walked in part.
    alignas(8) char block[32768];
    for (;;) {
        ssize_t n = ::getdents64(fd_, reinterpret_cast<struct dirent64*>(block), sizeof block);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
#if defined(__EMSCRIPTEN__)
            if (errno == ENOENT) errno = EILSEQ;
#endif
            error_ = errno;
            return false;
        }
        if (n == 0) return true;
        for (ssize_t at = 0; at < n;) {
            const auto* entry = reinterpret_cast<const struct dirent64*>(block + at);
            at += entry->d_reclen;
            if (dot_or_dot_dot(entry->d_name)) continue;
            if (!visit(context, entry->d_name, entry_is_directory(fd_, entry->d_name, entry->d_type))) return true;
        }
    }
#else
    // The stream takes a descriptor of its own, so that this one stays for
    // the subdirectories opened below it.
    int own = ::dup(fd_);
    DIR* dir = own < 0 ? nullptr : ::fdopendir(own);
    if (dir == nullptr) {
        error_ = errno;
        if (own >= 0) ::close(own);
        return false;
    }
    errno = 0;
    bool going = true;
    while (going) {
        const dirent* entry = ::readdir(dir);
        if (entry == nullptr) break;
        if (!dot_or_dot_dot(entry->d_name))
            going = visit(context, entry->d_name, entry_is_directory(fd_, entry->d_name, entry->d_type));
        errno = 0;
    }
    error_ = going ? errno : 0;
    ::closedir(dir);
    return error_ == 0;
#endif
}

bool directory_reader::identify(dos::file_identity& id) const {
    struct stat st;
    if (fd_ < 0 || ::fstat(fd_, &st) != 0) return false;
    id.device = static_cast<std::uint64_t>(st.st_dev);
    id.index = static_cast<std::uint64_t>(st.st_ino);
    return true;
}

}  // namespace gpsum
