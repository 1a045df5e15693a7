// The DOS file services over POSIX file descriptors.
//
// DOS keeps a read-only attribute that stops every writer; POSIX has none and
// root may write to any file.  The attribute is taken to be "the owner's
// write bit is clear", and the services refuse it themselves.
#include "platform/posix/posix_files.h"

#include "platform/interrupts.h"
#include "platform/posix/interrupting_signals.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <pthread.h>
#include <sys/file.h>
#include <sys/syscall.h>
#include <sys/stat.h>
#include <unistd.h>

#if defined(__linux__)
#include <linux/openat2.h>
#endif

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
    case ENOMEM:
    case EAGAIN:
    case ENOBUFS: return error_not_enough_memory;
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

// What a file that is neither regular nor a directory is.
int kind_error(mode_t mode) {
    if (S_ISLNK(mode)) return error_symbolic_link;
    if (S_ISFIFO(mode)) return error_fifo;
    if (S_ISSOCK(mode)) return error_socket;
    return error_device;
}

// Why a confined open failed where the name is no regular file: O_NOFOLLOW
// refuses a link with ELOOP, a FIFO with no reader and a socket give ENXIO
// to an open for writing.  The name is looked at again to say which.
int confined_open_error(int directory, const char* name, int e) {
    if (e != ELOOP && e != ENXIO && e != EOPNOTSUPP) return error_from_errno(e);
    struct stat st;
    if (::fstatat(directory, name, &st, AT_SYMLINK_NOFOLLOW) != 0 || S_ISREG(st.st_mode) || S_ISDIR(st.st_mode))
        return error_from_errno(e);
    return kind_error(st.st_mode);
}

int open_at(int directory, const char* name, int flags, mode_t mode = 0) {
    int fd;
    do fd = ::openat(directory, name, flags, mode);
    while (fd < 0 && errno == EINTR);
    return fd;
}

// Follows links, but no link of /proc (/proc/self/fd/3, /dev/stdout): those
// name the process's own open files, whatever the folder.  Where the system
// cannot say so, the own files the rules name are still refused after the
// open.
int open_following(int directory, const char* name, int flags) {
#if defined(__linux__) && defined(SYS_openat2)
    struct open_how how = {};
    how.flags = static_cast<__u64>(static_cast<unsigned>(flags));
    how.resolve = RESOLVE_NO_MAGICLINKS;
    long fd;
    do fd = ::syscall(SYS_openat2, directory, name, &how, sizeof how);
    while (fd < 0 && errno == EINTR);
    if (fd >= 0 || (errno != ENOSYS && errno != EPERM)) return static_cast<int>(fd);
#endif
    return open_at(directory, name, flags);
}

void lock_file(int fd, int how) {
    // Where the file system has no locks the file is used as it is.
    while (::flock(fd, how) != 0 && errno == EINTR) {
    }
}

bool same_file(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// Where the new bytes of name wait under rules.replace.
std::string temporary_of(const std::string& name) { return "." + name + ".gpsum-tmp"; }

}  // namespace

posix_files::posix_files(int directory_fd, folder_rules rules) : directory_(directory_fd), rules_(rules) {}

posix_files::~posix_files() {
    for (handle_record& r : records_) {
        if (r.fd < 0) continue;
        // A temporary that never reached its close is not left behind.
        if (r.replacing) {
            ::unlinkat(directory_, temporary_of(r.replaces).c_str(), 0);
        }
        ::close(r.fd);
    }
    if (holding_) release_interrupts();
    std::free(ahead_.data);
}

posix_files::handle_record* posix_files::record_of(std::int16_t handle) {
    for (handle_record& r : records_)
        if (r.fd >= 0 && r.fd == handle) return &r;
    return nullptr;
}

// A descriptor beyond the 16-bit handle table is given back: DOS would have
// had no free handle.  So is one beyond this object's table.  Confined, the
// table is the run's alone: its descriptors' numbers are the process's
// business, bounded only by the 16-bit handle.
result posix_files::adopt(int fd, bool reads_ahead, const struct stat* st) {
    handle_record* free_record = nullptr;
    for (handle_record& r : records_) {
        if (r.fd < 0) {
            free_record = &r;
            break;
        }
    }
    int bound = rules_.confined ? INT16_MAX : handle_limit;
    if (fd >= bound || free_record == nullptr) {
        ::close(fd);
        return failure(error_too_many_open_files);
    }
    *free_record = handle_record{};
    free_record->fd = fd;
    // A descriptor just opened is at offset 0, and only its own calls move
    // it: it is this object's alone.
    free_record->at_start = true;
    if (st != nullptr) {
        free_record->time_known = true;
        free_record->modified = {static_cast<std::int64_t>(st->st_mtim.tv_sec),
                                 static_cast<std::int32_t>(st->st_mtim.tv_nsec)};
    }
    // One handle at a time reads ahead; the others read as asked.
    bool ahead_taken = false;
    for (const handle_record& r : records_) ahead_taken = ahead_taken || r.reads_ahead;
    if (reads_ahead && !ahead_taken) {
        free_record->reads_ahead = true;
        ahead_.direct = false;
        ahead_.start = ahead_.end = 0;
        ahead_.at_end = false;
        ahead_.offset = 0;
        ahead_.offset_known = rules_.confined && st != nullptr && S_ISREG(st->st_mode);
        ahead_.size_at_open = ahead_.offset_known ? st->st_size : 0;
    }
    return success(fd);
}

unsigned posix_files::held(const handle_record* r) const {
    return r != nullptr && r->reads_ahead ? ahead_.end - ahead_.start : 0;
}

// An input refused for a reason that is not the folder's own, or (confined)
// because it is no regular file, ends the folder: see folder_refusal.
result posix_files::refuse_input(int error) {
    if (refusal_ == error_none && (lacks_resources(error) || not_regular(error))) refusal_ = error;
    return failure(error);
}

bool posix_files::own_file(const struct stat& st) const {
    for (int i = 0; i < rules_.own_file_count; ++i) {
        const file_identity& f = rules_.own_files[i];
        if (f.device == static_cast<std::uint64_t>(st.st_dev) && f.index == static_cast<std::uint64_t>(st.st_ino))
            return true;
    }
    return false;
}

result posix_files::get_attributes(const char* name) {
    struct stat st;
    // Confined, a link is looked at itself: what it names may be outside.
    int flags = rules_.confined && !rules_.follow_symlinks ? AT_SYMLINK_NOFOLLOW : 0;
    look_.valid = false;
    if (::fstatat(directory_, name, &st, flags) != 0) return errno_failure();
    if (rules_.confined) {
        // The same look as an open's (see open), kept for one that follows.
        look_.valid = true;
        look_.name = name;
        look_.st = st;
    }
    return success(attributes_of(st));
}

result posix_files::open(const char* name, access mode) {
    bool reading = mode == access::read_only;
    if (!reading && refusal_ != error_none) return failure(refusal_);
    // A refused input may end the folder (folder_refusal); an output never.
    auto refuse = [&](int error) { return reading ? refuse_input(error) : failure(error); };
    int flags = (reading ? O_RDONLY : O_WRONLY) | O_NOCTTY | O_CLOEXEC;
    if (rules_.confined) {
        // Nothing waits: a FIFO opens at once (or not at all), and is then
        // refused for what it is.
        flags |= O_NONBLOCK | (rules_.follow_symlinks ? 0 : O_NOFOLLOW);
        // Looked at before the open as well: opening a device runs its
        // driver, and opening a FIFO lets its writer go on.
        // A get_attributes of this name just before, with no create,
        // remove or close between them, looked already: a second look
        // would race the open no less than the first does, and the fstat
        // of the open descriptor below is what decides.  A check reads
        // izvads.txt so, and a run opens an izvads.txt it found.
        struct stat named;
        bool looked = look_.valid && look_.name == name;
        look_.valid = false;
        int look = rules_.follow_symlinks ? 0 : AT_SYMLINK_NOFOLLOW;
        if (looked) named = look_.st;
        if ((looked || ::fstatat(directory_, name, &named, look) == 0) && !S_ISREG(named.st_mode) &&
            !S_ISDIR(named.st_mode)) {
            int error = kind_error(named.st_mode);
            return refuse(error);
        }
    }
    int fd = rules_.confined && rules_.follow_symlinks ? open_following(directory_, name, flags)
                                                       : open_at(directory_, name, flags);
    if (fd < 0) {
        int e = errno;
        int error = rules_.confined ? confined_open_error(directory_, name, e) : error_from_errno(e);
        return refuse(error);
    }
    struct stat st;
    if (::fstat(fd, &st) != 0) {
        int e = errno;
        ::close(fd);
        return refuse(error_from_errno(e));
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
    if (rules_.confined && !S_ISREG(st.st_mode)) {
        ::close(fd);
        int error = kind_error(st.st_mode);
        return refuse(error);
    }
    if (own_file(st)) {
        ::close(fd);
        return refuse(error_own_file);
    }
    if (reading && rules_.confined) {
        input_.device = static_cast<std::uint64_t>(st.st_dev);
        input_.index = static_cast<std::uint64_t>(st.st_ino);
        input_known_ = true;
    }
    if (!reading && rules_.confined && !rules_.replace && shares_bytes(st)) {
        ::close(fd);
        return failure(error_hard_link);
    }
    if (!reading && rules_.replace) {
        ::close(fd);
        return open_temporary(name, &st);
    }
    // A writer holds the file alone from before its truncation to its
    // close, so that no other run or check sees it half made.
    if (!reading) lock_file(fd, LOCK_EX);
    result handle = adopt(fd, reading, &st);
    if (reading && !handle.ok()) return refuse_input(handle.error);
    if (handle.ok()) record_of(static_cast<std::int16_t>(fd))->regular = S_ISREG(st.st_mode);
    return handle;
}

result posix_files::create(const char* name) {
    look_.valid = false;
    if (refusal_ != error_none) return failure(refusal_);
    if (rules_.replace) return open_temporary(name, nullptr);
    int fd = rules_.confined ? create_held(name) : -1;
    if (fd == -2) return errno_failure();
    if (fd < 0) {
        fd = open_at(directory_, name, O_WRONLY | O_CREAT | O_EXCL | O_NOCTTY | O_CLOEXEC, 0666);
        if (fd < 0) return errno_failure();
        lock_file(fd, LOCK_EX);
    }
    result handle = adopt(fd, false);
    // A file made only to be refused a handle is not left behind.
    if (!handle.ok()) ::unlinkat(directory_, name, 0);
    // O_EXCL made the file: a regular one.
    else record_of(static_cast<std::int16_t>(fd))->regular = true;
    return handle;
}

// Another name of the file, or one that this object read as an input (a
// link followed to it): writing it in place would change what that name
// holds too, another folder's input or the run's own.
bool posix_files::shares_bytes(const struct stat& st) const {
    if (st.st_nlink > 1) return true;
    return input_known_ && input_.device == static_cast<std::uint64_t>(st.st_dev) &&
           input_.index == static_cast<std::uint64_t>(st.st_ino);
}

// A new file made with no name, held alone and only then given name, so
// that nobody who opens name finds it before its writer holds it: a check
// that comes first sees no file, and one that comes after waits for the
// close.  The descriptor; -2 with errno set when name cannot be made so
// (EEXIST: it exists); -1 where the system or the file system cannot make a
// file without a name, or give it one (no /proc, and no privilege for
// AT_EMPTY_PATH): the caller makes it by name then.
int posix_files::create_held(const char* name) {
#if defined(__linux__) && defined(O_TMPFILE)
    int fd = open_at(directory_, ".", O_TMPFILE | O_WRONLY | O_NOCTTY | O_CLOEXEC, 0666);
    if (fd < 0) return errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL ? -1 : -2;
    lock_file(fd, LOCK_EX);
    // The calling thread's descriptor: a batch worker has a table of its
    // own, where /proc/self would name the process's descriptor of that
    // number, another file.
    char path[40];
    std::snprintf(path, sizeof path, "/proc/thread-self/fd/%d", fd);
    int linked = ::linkat(AT_FDCWD, path, directory_, name, AT_SYMLINK_FOLLOW);
    if (linked != 0 && errno == ENOENT) linked = ::linkat(fd, "", directory_, name, AT_EMPTY_PATH);
    if (linked == 0) return fd;
    int e = errno;
    ::close(fd);
    errno = e;
    return e == EEXIST ? -2 : -1;
#else
    (void)name;
    return -1;
#endif
}

// The file that takes name's new bytes, ".NAME.gpsum-tmp" beside it, made
// anew and held alone (a second run on the folder waits for it); one that
// an earlier run left, or that is no regular file, is removed first.  It
// gets the mode and, for root, the owner of the old file.
result posix_files::open_temporary(const char* name, const struct stat* replaced) {
    std::string temporary = temporary_of(name);
    const char* t = temporary.c_str();
    // Each attempt lost is one that another run on the folder won.
    for (int attempt = 0; attempt < 4096; ++attempt) {
        int fd = open_at(directory_, t, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST) return errno_failure();
        bool ours = fd >= 0;
        if (!ours) {
            // Left by a run that is gone, or held by one under way: wait for
            // its hold, then remove it if it is still there.  One that is no
            // regular file is removed unopened.
            struct stat left;
            if (::fstatat(directory_, t, &left, AT_SYMLINK_NOFOLLOW) == 0 && !S_ISREG(left.st_mode) &&
                !S_ISDIR(left.st_mode)) {
                if (::unlinkat(directory_, t, 0) != 0) return errno_failure();
                continue;
            }
            fd = open_at(directory_, t, O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
            if (fd < 0) {
                if (errno == ENOENT) continue;
                if (errno == EISDIR || ::unlinkat(directory_, t, 0) != 0) return errno_failure();
                continue;
            }
        }
        lock_file(fd, LOCK_EX);
        struct stat held_st, named_st;
        bool still_named = ::fstat(fd, &held_st) == 0 &&
                           ::fstatat(directory_, t, &named_st, AT_SYMLINK_NOFOLLOW) == 0 &&
                           same_file(held_st, named_st);
        if (!ours || !still_named) {
            if (still_named) ::unlinkat(directory_, t, 0);
            ::close(fd);
            continue;
        }
        if (replaced != nullptr) {
            // The owner first: a change of owner clears the set-ID bits.
            bool kept = ::geteuid() != 0 || ::fchown(fd, replaced->st_uid, replaced->st_gid) == 0;
            kept = kept && ::fchmod(fd, replaced->st_mode & 07777) == 0;
            if (!kept) {
                int e = errno;
                ::unlinkat(directory_, t, 0);
                ::close(fd);
                return failure(error_from_errno(e));
            }
        }
        result handle = adopt(fd, false);
        if (!handle.ok()) {
            ::unlinkat(directory_, t, 0);
            return handle;
        }
        handle_record* r = record_of(static_cast<std::int16_t>(fd));
        r->replacing = true;
        r->replaces = name;
        return handle;
    }
    return failure(error_access_denied);
}

result posix_files::remove(const char* name) {
    look_.valid = false;
    if (::unlinkat(directory_, name, 0) != 0) return errno_failure();
    return success(0);
}

result posix_files::device_info(std::int16_t handle) {
    // A file the open found regular is one still: the kind of the file a
    // descriptor names never changes, so its fstat would say the same.
    handle_record* r = record_of(handle);
    if (r != nullptr && r->regular) return success(0);
    struct stat st;
    if (::fstat(handle, &st) != 0) return errno_failure();
    // Whatever cannot be truncated counts as a device: terminals, FIFOs,
    // sockets.
    return success(S_ISREG(st.st_mode) ? 0 : device_info_is_device);
}

result posix_files::read(std::int16_t handle, void* buffer, std::uint16_t count) {
    handle_record* r = record_of(handle);
    if (r != nullptr) r->at_start = false;
    if (r != nullptr && r->reads_ahead && !ahead_.direct && ahead_.data == nullptr) {
        ahead_.data = static_cast<unsigned char*>(std::malloc(read_ahead::size));
        // Without the block, requests go to the system as asked.
        if (ahead_.data == nullptr) ahead_.direct = true;
    }
    if (r != nullptr && r->reads_ahead && !ahead_.direct) {
        if (ahead_.start == ahead_.end) {
            // A regular file read from its start, whose last read came short
            // at or past the size its open found: that read met the end, and
            // one now would return 0 (bytes appended since are a race that
            // any read may lose).  The bare run is not confined and reads as
            // it always has.
            if (ahead_.at_end) return success(0);
            ssize_t n = system_read(handle, ahead_.data, read_ahead::size);
            if (n < 0) {
                // The request fails as a request of its own size would, at
                // the caller's position (nothing is held); later requests go
                // to the system as asked.
                ahead_.direct = true;
                return refuse_input(error_from_errno(errno));
            }
            ahead_.start = 0;
            ahead_.end = static_cast<unsigned>(n);
            if (ahead_.offset_known) {
                ahead_.offset += n;
                ahead_.at_end = ahead_.end < read_ahead::size && ahead_.offset >= ahead_.size_at_open;
            }
        }
        unsigned part = ahead_.end - ahead_.start < count ? ahead_.end - ahead_.start : count;
        std::memcpy(buffer, ahead_.data + ahead_.start, part);
        ahead_.start += part;
        return success(static_cast<std::int32_t>(part));
    }
    ssize_t n = system_read(handle, buffer, count);
    if (n < 0) return refuse_input(error_from_errno(errno));
    return success(static_cast<std::int32_t>(n));
}

result posix_files::write(std::int16_t handle, const void* buffer, std::uint16_t count) {
    handle_record* r = record_of(handle);
    if (count == 0) {
        // A regular file at offset 0 since the open (a truncation moves no
        // offset): the lseek would only say 0.
        off_t here = r != nullptr && r->regular && r->at_start ? 0 : ::lseek(handle, 0, SEEK_CUR);
        if (here < 0 || ::ftruncate(handle, here) != 0) {
            if (r != nullptr) r->write_failed = true;
            return errno_failure();
        }
        return success(0);
    }
    if (r != nullptr) r->at_start = false;
    ssize_t n;
    do n = ::write(handle, buffer, count);
    while (n < 0 && errno == EINTR);
    if (r != nullptr && n != count) r->write_failed = true;
    if (n < 0) return errno_failure();
    return success(static_cast<std::int32_t>(n));
}

result posix_files::seek(std::int16_t handle, std::int32_t offset, origin from) {
    int whence = from == origin::start ? SEEK_SET : from == origin::current ? SEEK_CUR : SEEK_END;
    handle_record* r = record_of(handle);
    // A regular file at offset 0 since the open, asked for offset 0: the
    // lseek would return 0 and move nothing (nothing read, nothing held).
    bool to_start = offset == 0 && (from == origin::start || from == origin::current);
    if (r != nullptr && r->regular && r->at_start && to_start) return success(0);
    if (r != nullptr) r->at_start = false;
    // The system is ahead of the caller by what is held.
    off_t move = from == origin::current ? off_t{offset} - static_cast<off_t>(held(r)) : off_t{offset};
    if (r != nullptr && r->reads_ahead) {
        ahead_.start = ahead_.end = 0;
        ahead_.offset_known = ahead_.at_end = false;
    }
    off_t position = ::lseek(handle, move, whence);
    if (position < 0) return errno_failure();
    return success(static_cast<std::int32_t>(position));
}

result posix_files::close(std::int16_t handle) {
    // A close may rename (rules.replace): a look made before it is old.
    look_.valid = false;
    handle_record* r = record_of(handle);
    int error = error_none;
    if (r != nullptr && r->replacing) {
        // The new bytes reach the disk before the name does, so that a
        // power cut leaves the old file or the new one.
        std::string temporary = temporary_of(r->replaces);
        struct stat held_st, named_st;
        // The name is still this file's: it was held since it was made.
        bool ours = ::fstat(handle, &held_st) == 0 &&
                    ::fstatat(directory_, temporary.c_str(), &named_st, AT_SYMLINK_NOFOLLOW) == 0 &&
                    same_file(held_st, named_st);
        bool whole = !r->write_failed && ours && ::fsync(handle) == 0 &&
                     ::renameat(directory_, temporary.c_str(), directory_, r->replaces.c_str()) == 0;
        if (!whole) {
            error = r->write_failed || !ours ? error_general_failure : error_from_errno(errno);
            if (ours) ::unlinkat(directory_, temporary.c_str(), 0);
        }
    }
    if (r != nullptr) *r = handle_record{};
    // Linux releases the descriptor even when close reports an error, so it
    // is never retried.
    if (::close(handle) != 0) return errno_failure();
    if (error != error_none) return failure(error);
    return success(0);
}

bool posix_files::end_of_data(std::int16_t handle) {
    handle_record* r = record_of(handle);
    return r == nullptr || r->end_mark;
}

void posix_files::mark_end_of_data(std::int16_t handle) {
    if (handle_record* r = record_of(handle)) r->end_mark = true;
}

result posix_files::lock_for_reading(std::int16_t handle) {
    lock_file(handle, LOCK_SH);
    return success(0);
}

bool posix_files::length_of(std::int16_t handle, std::int64_t& length) {
    struct stat st;
    if (::fstat(handle, &st) != 0 || !S_ISREG(st.st_mode)) return false;
    length = static_cast<std::int64_t>(st.st_size);
    return true;
}
bool posix_files::modified_time(std::int16_t handle, file_time& time) {
    handle_record* r = record_of(handle);
    if (r == nullptr || !r->time_known) return false;
    time = r->modified;
    return true;
}

// A folder that cannot be listed for lack of resources cannot say whether
// a name is there in another case: that ends the folder too.
bool posix_files::list(entry_visitor visit, void* context) {
    int fd = ::openat(directory_, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        refuse_input(error_from_errno(errno));
        return false;
    }
#if defined(__linux__)
    // The entries straight from the system: three calls for a small folder,
    // where the C library's directory stream would make seven.
    alignas(8) char block[8192];
    bool going = true;
    while (going) {
        ssize_t n = ::getdents64(fd, block, sizeof block);
        if (n < 0) {
            refuse_input(error_from_errno(errno));
            ::close(fd);
            return false;
        }
        if (n == 0) break;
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
        refuse_input(error_from_errno(errno));
        ::close(fd);
        return false;
    }
    errno = 0;
    while (const dirent* entry = ::readdir(dir)) {
        if (!visit(context, entry->d_name)) break;
        errno = 0;
    }
    if (errno != 0) refuse_input(error_from_errno(errno));
    ::closedir(dir);
#endif
    return true;
}

void posix_files::hold_interrupts() {
    // Through a temporary nothing is emptied: a kill at any point leaves the
    // old file, and a run that waits for the temporary's hold must not keep
    // the process from ending.
    if (holding_ || rules_.replace) return;
    // In a watched batch every thread holds the signals already: the watch
    // only needs to know that this run is between truncation and close.
    if (rules_.watch != nullptr) {
        rules_.watch->enter_write();
        holding_ = true;
        return;
    }
    sigset_t set = posix::interrupting_signals();
    holding_ = ::pthread_sigmask(SIG_BLOCK, &set, &before_hold_) == 0;
}

void posix_files::release_interrupts() {
    if (!holding_) return;
    holding_ = false;
    if (rules_.watch != nullptr) {
        rules_.watch->leave_write();
        return;
    }
    // What arrived meanwhile is delivered now.
    ::pthread_sigmask(SIG_SETMASK, &before_hold_, nullptr);
}

}  // namespace gpsum::dos
