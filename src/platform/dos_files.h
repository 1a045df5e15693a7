// The operating system's file services, offered the way the DOS services of
// the same names behave.  Each call returns a value or a DOS error code.
//
// A file_services object is one folder's view of the file system: names are
// looked up in that folder, handles are its own, and the state a handle
// carries (its end-of-data mark, the bytes read ahead) lives in its record
// and goes with it.  Objects are independent: one thread per object, any
// number of objects at once.
#pragma once

#include <cstddef>
#include <cstdint>

namespace gpsum {

class interrupt_watch;

namespace dos {

class folder_policy;

inline constexpr int error_none = 0;
inline constexpr int error_file_not_found = 2;
inline constexpr int error_path_not_found = 3;
inline constexpr int error_too_many_open_files = 4;
inline constexpr int error_access_denied = 5;
inline constexpr int error_invalid_handle = 6;
inline constexpr int error_not_enough_memory = 8;
inline constexpr int error_general_failure = 31;
inline constexpr int error_file_exists = 80;

// Beyond DOS: a batch refuses what is not a regular file, and says what it
// is.  DOS never returns codes this high.
inline constexpr int error_symbolic_link = 0x100;
inline constexpr int error_fifo = 0x101;
inline constexpr int error_socket = 0x102;
inline constexpr int error_device = 0x103;
// One of the batch's own open files (its report, its list), by any name.
inline constexpr int error_own_file = 0x104;
// Several entries match a name ignoring case, and none is exactly it: the
// name stands for none of them.
inline constexpr int error_ambiguous_name = 0x105;
// An archive's entry that names another entry's bytes: not followed.
inline constexpr int error_hard_link = 0x106;

// The machine ran short (descriptors, memory): nothing about the folder.
inline bool lacks_resources(int error) {
    return error == error_too_many_open_files || error == error_not_enough_memory;
}
// A file a batch does not use, for what it is.
inline bool not_regular(int error) {
    return (error >= error_symbolic_link && error <= error_own_file) || error == error_hard_link;
}

inline constexpr std::uint16_t attribute_read_only = 0x01;
inline constexpr std::uint16_t attribute_directory = 0x10;
inline constexpr std::uint16_t attribute_archive = 0x20;

inline constexpr std::uint16_t device_info_is_device = 0x80;

// Handles are 16-bit; the services hand out none at or above this bound.
inline constexpr int handle_limit = 256;
inline constexpr std::int16_t standard_error = 2;

enum class access { read_only = 0, write_only = 1 };

// A file as the system knows it, whatever its names.
struct file_identity {
    std::uint64_t device = 0;
    std::uint64_t index = 0;
};

// When a file was last modified, as the system keeps it: seconds and
// nanoseconds since the epoch.  Compared whole, the later is the greater.
struct file_time {
    std::int64_t seconds = 0;
    std::int32_t nanoseconds = 0;
    friend bool operator<(const file_time& a, const file_time& b) {
        return a.seconds != b.seconds ? a.seconds < b.seconds : a.nanoseconds < b.nanoseconds;
    }
};

// How a folder's services treat what they find.  The bare run takes the
// defaults: the folder is the user's own, used as DOS uses it.  A batch
// meets folders nobody here controls.
struct folder_rules {
    // Only regular files are opened (a directory is refused as ever); a
    // symbolic link, FIFO, socket or device is refused with its own code,
    // never followed, read, written or waited on.  The handle table is the
    // run's own, not bounded by the process's descriptor numbers.
    bool confined = false;
    // With confined: a symbolic link to a regular file is followed.
    bool follow_symlinks = false;
    // A file opened for writing gets its bytes through a temporary file in
    // the same folder that is renamed over it at the close: a kill leaves
    // the old bytes or the new.
    bool replace = false;
    // Where the runs of a watched batch count themselves in from the
    // truncation to the close; null: the thread's own signal mask.
    interrupt_watch* watch = nullptr;
    // Files of the batch itself (its standard streams, its folder list): a
    // folder's file that turns out to be one of them, through a link to
    // /proc/self/fd say, is refused.
    const file_identity* own_files = nullptr;
    int own_file_count = 0;
};
enum class origin { start = 0, current = 1, end = 2 };

struct result {
    std::int32_t value;  // meaningful when error is error_none
    int error;
    bool ok() const { return error == error_none; }
};

inline result success(std::int32_t value) { return result{value, error_none}; }
inline result failure(int error) { return result{0, error}; }

// Called once per directory entry; returning false stops the listing.
using entry_visitor = bool (*)(void* context, const char* name);

class file_services {
public:
    // 43h/00h: the attributes of a name; error_file_not_found when it is absent.
    virtual result get_attributes(const char* name) = 0;
    // 3Dh: opens an existing file in compatibility mode.  Refuses a
    // directory, and for writing a file with the read-only attribute.
    virtual result open(const char* name, access mode) = 0;
    // 3Ch, for a name that does not exist: creates it with the normal
    // attribute; error_file_exists when another has made it meanwhile.
    virtual result create(const char* name) = 0;
    // 41h: removes a file this run created and could not use.
    virtual result remove(const char* name) = 0;
    // 44h/00h: device information; device_info_is_device is set for a device.
    virtual result device_info(std::int16_t handle) = 0;
    // 3Fh and 40h: the number of bytes moved.  A write of zero bytes sets the
    // file's length to the current position.
    virtual result read(std::int16_t handle, void* buffer, std::uint16_t count) = 0;
    virtual result write(std::int16_t handle, const void* buffer, std::uint16_t count) = 0;
    // 42h: the new position.
    virtual result seek(std::int16_t handle, std::int32_t offset, origin from) = 0;
    // 3Eh; clears the handle's end-of-data mark.
    virtual result close(std::int16_t handle) = 0;

    // The end-of-data mark of an open handle: once set, the text-mode read
    // delivers nothing more from it.
    virtual bool end_of_data(std::int16_t handle) = 0;
    virtual void mark_end_of_data(std::int16_t handle) = 0;

    // The folder's entries, in no particular order (4Eh/4Fh).  false when
    // the folder cannot be read.
    virtual bool list(entry_visitor visit, void* context) = 0;

    // The batch's policy for this folder (folder_policy.h): a layer hands
    // on the folder's own, or answers for it with one of its own.
    virtual folder_policy& policy() = 0;

protected:
    file_services() = default;
    ~file_services() = default;
    file_services(const file_services&) = default;
    file_services& operator=(const file_services&) = default;
};

// File services that pass every call to another's, the folder's policy
// included: a layer over a folder's services derives from it and overrides
// only the calls it changes.
class forwarding_files : public file_services {
public:
    explicit forwarding_files(file_services& folder) : folder_(folder) {}

    result get_attributes(const char* name) override { return folder_.get_attributes(name); }
    result open(const char* name, access mode) override { return folder_.open(name, mode); }
    result create(const char* name) override { return folder_.create(name); }
    result remove(const char* name) override { return folder_.remove(name); }
    result device_info(std::int16_t handle) override { return folder_.device_info(handle); }
    result read(std::int16_t handle, void* buffer, std::uint16_t count) override {
        return folder_.read(handle, buffer, count);
    }
    result write(std::int16_t handle, const void* buffer, std::uint16_t count) override {
        return folder_.write(handle, buffer, count);
    }
    result seek(std::int16_t handle, std::int32_t offset, origin from) override {
        return folder_.seek(handle, offset, from);
    }
    result close(std::int16_t handle) override { return folder_.close(handle); }
    bool end_of_data(std::int16_t handle) override { return folder_.end_of_data(handle); }
    void mark_end_of_data(std::int16_t handle) override { folder_.mark_end_of_data(handle); }
    bool list(entry_visitor visit, void* context) override { return folder_.list(visit, context); }
    folder_policy& policy() override { return folder_.policy(); }

protected:
    ~forwarding_files() = default;
    forwarding_files(const forwarding_files&) = default;
    forwarding_files& operator=(const forwarding_files&) = delete;

    file_services& folder_;
};

}  // namespace dos

}  // namespace gpsum
