// The DOS file services over POSIX file descriptors.
//
// DOS keeps a read-only attribute that stops every writer; POSIX has none and
// root may write to any file.  The attribute is taken to be "the owner's
// write bit is clear", and the services refuse it themselves.
#include "platform/dos_files.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace gpsum::dos {

namespace {

// Reads of up to 512 bytes cost a system call each; the input is read
// ahead in blocks of 64 KiB instead, for one handle at a time.  What the
// caller sees is unchanged: the same bytes, the position as if each request
// had gone to the system (seek accounts for what is held here).  A refused
// block read fails the request at the position where the request itself
// would have been refused, and from then on every request goes to the
// system as asked.
struct read_ahead {
    static constexpr unsigned size = 64 * 1024;
    int handle = -1;
    bool direct = false;
    unsigned start = 0;
    unsigned end = 0;
    unsigned char data[size] = {};
};

constinit read_ahead ahead{};

unsigned held(int handle) { return handle == ahead.handle ? ahead.end - ahead.start : 0; }
void drop_held() { ahead.start = ahead.end = 0; }

ssize_t system_read(int fd, void* buffer, std::size_t count) {
    ssize_t n;
    do n = ::read(fd, buffer, count);
    while (n < 0 && errno == EINTR);
    return n;
}

result success(std::int32_t value) { return result{value, error_none}; }
result failure(int error) { return result{0, error}; }

int error_from_errno(int e) {
    switch (e) {
    case ENOENT: return error_file_not_found;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP: return error_path_not_found;
    case EMFILE:
    case ENFILE: return error_too_many_open_files;
    case EACCES:
    case EPERM:
    case EISDIR:
    case EROFS:
    case ETXTBSY: return error_access_denied;
    case EBADF: return error_invalid_handle;
    default: return error_general_failure;
    }
}

result errno_failure() { return failure(error_from_errno(errno)); }

std::uint16_t attributes_of(const struct stat& st) {
    std::uint16_t attributes = 0;
    if (S_ISDIR(st.st_mode)) attributes |= attribute_directory;
    else attributes |= attribute_archive;
    if ((st.st_mode & S_IWUSR) == 0) attributes |= attribute_read_only;
    return attributes;
}

// A descriptor beyond the 16-bit handle table is given back: DOS would have
// had no free handle.
result handle_from(int fd) {
    if (fd >= handle_limit) {
        ::close(fd);
        return failure(error_too_many_open_files);
    }
    return success(fd);
}

}  // namespace

result get_attributes(const char* name) {
    struct stat st;
    if (::stat(name, &st) != 0) return errno_failure();
    return success(attributes_of(st));
}

result open(const char* name, access mode) {
    int flags = (mode == access::read_only ? O_RDONLY : O_WRONLY) | O_NOCTTY | O_CLOEXEC;
    int fd;
    do fd = ::open(name, flags);
    while (fd < 0 && errno == EINTR);
    if (fd < 0) return errno_failure();
    struct stat st;
    if (::fstat(fd, &st) != 0) {
        int e = errno;
        ::close(fd);
        return failure(error_from_errno(e));
    }
    // Checked on the open descriptor, so that the name cannot change between
    // the check and the use.
    std::uint16_t attributes = attributes_of(st);
    bool refused = (attributes & attribute_directory) != 0 ||
                   (mode == access::write_only && (attributes & attribute_read_only) != 0);
    if (refused) {
        ::close(fd);
        return failure(error_access_denied);
    }
    result handle = handle_from(fd);
    if (handle.ok() && mode == access::read_only && ahead.handle < 0) {
        ahead.handle = fd;
        ahead.direct = false;
        drop_held();
    }
    return handle;
}

result create(const char* name) {
    int fd;
    do fd = ::open(name, O_WRONLY | O_CREAT | O_EXCL | O_NOCTTY | O_CLOEXEC, 0666);
    while (fd < 0 && errno == EINTR);
    if (fd < 0) return errno_failure();
    return handle_from(fd);
}

result device_info(std::int16_t handle) {
    struct stat st;
    if (::fstat(handle, &st) != 0) return errno_failure();
    return success(S_ISCHR(st.st_mode) ? device_info_is_device : 0);
}

result read(std::int16_t handle, void* buffer, std::uint16_t count) {
    if (handle == ahead.handle && !ahead.direct) {
        if (ahead.start == ahead.end) {
            ssize_t n = system_read(handle, ahead.data, read_ahead::size);
            if (n < 0) {
                // The request fails as a request of its own size would, at
                // the caller's position (nothing is held); later requests go
                // to the system as asked.
                ahead.direct = true;
                return errno_failure();
            }
            ahead.start = 0;
            ahead.end = static_cast<unsigned>(n);
        }
        unsigned part = ahead.end - ahead.start < count ? ahead.end - ahead.start : count;
        std::memcpy(buffer, ahead.data + ahead.start, part);
        ahead.start += part;
        return success(static_cast<std::int32_t>(part));
    }
    ssize_t n = system_read(handle, buffer, count);
    if (n < 0) return errno_failure();
    return success(static_cast<std::int32_t>(n));
}

result write(std::int16_t handle, const void* buffer, std::uint16_t count) {
    if (count == 0) {
        struct stat st;
        if (::fstat(handle, &st) != 0) return errno_failure();
        if (!S_ISREG(st.st_mode)) return success(0);
        off_t here = ::lseek(handle, 0, SEEK_CUR);
        if (here < 0 || ::ftruncate(handle, here) != 0) return errno_failure();
        return success(0);
    }
    ssize_t n;
    do n = ::write(handle, buffer, count);
    while (n < 0 && errno == EINTR);
    if (n < 0) return errno_failure();
    return success(static_cast<std::int32_t>(n));
}

result seek(std::int16_t handle, std::int32_t offset, origin from) {
    int whence = from == origin::start ? SEEK_SET : from == origin::current ? SEEK_CUR : SEEK_END;
    // The system is ahead of the caller by what is held.
    off_t move = from == origin::current ? off_t{offset} - static_cast<off_t>(held(handle)) : off_t{offset};
    if (handle == ahead.handle) drop_held();
    off_t position = ::lseek(handle, move, whence);
    if (position < 0) return errno_failure();
    return success(static_cast<std::int32_t>(position));
}

result close(std::int16_t handle) {
    if (handle == ahead.handle) {
        ahead.handle = -1;
        drop_held();
    }
    // Linux releases the descriptor even when close reports an error, so it
    // is never retried.
    if (::close(handle) != 0) return errno_failure();
    return success(0);
}

void terminate(int code) { ::_exit(code); }

}  // namespace gpsum::dos
