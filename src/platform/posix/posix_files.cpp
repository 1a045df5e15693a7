// The DOS file services over POSIX file descriptors.
//
// DOS keeps a read-only attribute that stops every writer; POSIX has none and
// root may write to any file.  The attribute is taken to be "the owner's
// write bit is clear", and the services refuse it themselves.
#include "platform/posix/posix_files.h"

#include "platform/posix/interrupting_signals.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

namespace gpsum::dos {

namespace {

ssize_t system_read(int fd, void* buffer, std::size_t count) {
    ssize_t n;
    do n = ::read(fd, buffer, count);
    while (n < 0 && errno == EINTR);
    return n;
}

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
    case EEXIST: return error_file_exists;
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

}  // namespace

posix_files::posix_files(int directory_fd) : directory_(directory_fd) {}

posix_files::~posix_files() {
    for (handle_record& r : records_)
        if (r.fd >= 0) ::close(r.fd);
    if (holding_) release_interrupts();
    std::free(ahead_.data);
}

posix_files::handle_record* posix_files::record_of(std::int16_t handle) {
    for (handle_record& r : records_)
        if (r.fd >= 0 && r.fd == handle) return &r;
    return nullptr;
}

// A descriptor beyond the 16-bit handle table is given back: DOS would have
// had no free handle.  So is one beyond this object's table.
result posix_files::adopt(int fd, bool reads_ahead) {
    handle_record* free_record = nullptr;
    for (handle_record& r : records_) {
        if (r.fd < 0) {
            free_record = &r;
            break;
        }
    }
    if (fd >= handle_limit || free_record == nullptr) {
        ::close(fd);
        return failure(error_too_many_open_files);
    }
    *free_record = handle_record{fd, false, false};
    // One handle at a time reads ahead; the others read as asked.
    bool ahead_taken = false;
    for (const handle_record& r : records_) ahead_taken = ahead_taken || r.reads_ahead;
    if (reads_ahead && !ahead_taken) {
        free_record->reads_ahead = true;
        ahead_.direct = false;
        ahead_.start = ahead_.end = 0;
    }
    return success(fd);
}

unsigned posix_files::held(const handle_record* r) const {
    return r != nullptr && r->reads_ahead ? ahead_.end - ahead_.start : 0;
}

result posix_files::get_attributes(const char* name) {
    struct stat st;
    if (::fstatat(directory_, name, &st, 0) != 0) return errno_failure();
    return success(attributes_of(st));
}

result posix_files::open(const char* name, access mode) {
    int flags = (mode == access::read_only ? O_RDONLY : O_WRONLY) | O_NOCTTY | O_CLOEXEC;
    int fd;
    do fd = ::openat(directory_, name, flags);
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
    return adopt(fd, mode == access::read_only);
}

result posix_files::create(const char* name) {
    int fd;
    do fd = ::openat(directory_, name, O_WRONLY | O_CREAT | O_EXCL | O_NOCTTY | O_CLOEXEC, 0666);
    while (fd < 0 && errno == EINTR);
    if (fd < 0) return errno_failure();
    result handle = adopt(fd, false);
    // A file made only to be refused a handle is not left behind.
    if (!handle.ok()) ::unlinkat(directory_, name, 0);
    return handle;
}

result posix_files::remove(const char* name) {
    if (::unlinkat(directory_, name, 0) != 0) return errno_failure();
    return success(0);
}

result posix_files::device_info(std::int16_t handle) {
    struct stat st;
    if (::fstat(handle, &st) != 0) return errno_failure();
    // Whatever cannot be truncated counts as a device: terminals, FIFOs,
    // sockets.
    return success(S_ISREG(st.st_mode) ? 0 : device_info_is_device);
}

result posix_files::read(std::int16_t handle, void* buffer, std::uint16_t count) {
    handle_record* r = record_of(handle);
    if (r != nullptr && r->reads_ahead && !ahead_.direct && ahead_.data == nullptr) {
        ahead_.data = static_cast<unsigned char*>(std::malloc(read_ahead::size));
        // Without the block, requests go to the system as asked.
        if (ahead_.data == nullptr) ahead_.direct = true;
    }
    if (r != nullptr && r->reads_ahead && !ahead_.direct) {
        if (ahead_.start == ahead_.end) {
            ssize_t n = system_read(handle, ahead_.data, read_ahead::size);
            if (n < 0) {
                // The request fails as a request of its own size would, at
                // the caller's position (nothing is held); later requests go
                // to the system as asked.
                ahead_.direct = true;
                return errno_failure();
            }
            ahead_.start = 0;
            ahead_.end = static_cast<unsigned>(n);
        }
        unsigned part = ahead_.end - ahead_.start < count ? ahead_.end - ahead_.start : count;
        std::memcpy(buffer, ahead_.data + ahead_.start, part);
        ahead_.start += part;
        return success(static_cast<std::int32_t>(part));
    }
    ssize_t n = system_read(handle, buffer, count);
    if (n < 0) return errno_failure();
    return success(static_cast<std::int32_t>(n));
}

result posix_files::write(std::int16_t handle, const void* buffer, std::uint16_t count) {
    if (count == 0) {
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

result posix_files::seek(std::int16_t handle, std::int32_t offset, origin from) {
    int whence = from == origin::start ? SEEK_SET : from == origin::current ? SEEK_CUR : SEEK_END;
    handle_record* r = record_of(handle);
    // The system is ahead of the caller by what is held.
    off_t move = from == origin::current ? off_t{offset} - static_cast<off_t>(held(r)) : off_t{offset};
    if (r != nullptr && r->reads_ahead) ahead_.start = ahead_.end = 0;
    off_t position = ::lseek(handle, move, whence);
    if (position < 0) return errno_failure();
    return success(static_cast<std::int32_t>(position));
}

result posix_files::close(std::int16_t handle) {
    handle_record* r = record_of(handle);
    if (r != nullptr) *r = handle_record{};
    // Linux releases the descriptor even when close reports an error, so it
    // is never retried.
    if (::close(handle) != 0) return errno_failure();
    return success(0);
}

bool posix_files::end_of_data(std::int16_t handle) {
    handle_record* r = record_of(handle);
    return r == nullptr || r->end_mark;
}

void posix_files::mark_end_of_data(std::int16_t handle) {
    if (handle_record* r = record_of(handle)) r->end_mark = true;
}

bool posix_files::list(entry_visitor visit, void* context) {
    int fd = ::openat(directory_, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
#if defined(__linux__)
    // The entries straight from the system: three calls for a small folder,
    // where the C library's directory stream would make seven.
    alignas(8) char block[8192];
    bool going = true;
    while (going) {
        ssize_t n = ::getdents64(fd, block, sizeof block);
        if (n <= 0) break;
        for (ssize_t at = 0; at < n && going;) {
            const auto* entry = reinterpret_cast<const struct dirent64*>(block + at);
            going = visit(context, entry->d_name);
            at += entry->d_reclen;
        }
    }
    ::close(fd);
#else
    DIR* dir = ::fdopendir(fd);
    if (dir == nullptr) {
        ::close(fd);
        return false;
    }
    while (const dirent* entry = ::readdir(dir))
        if (!visit(context, entry->d_name)) break;
    ::closedir(dir);
#endif
    return true;
}

void posix_files::hold_interrupts() {
    if (holding_) return;
    sigset_t set = posix::interrupting_signals();
    holding_ = ::pthread_sigmask(SIG_BLOCK, &set, &before_hold_) == 0;
}

void posix_files::release_interrupts() {
    if (!holding_) return;
    holding_ = false;
    // What arrived meanwhile is delivered now.
    ::pthread_sigmask(SIG_SETMASK, &before_hold_, nullptr);
}

}  // namespace gpsum::dos
