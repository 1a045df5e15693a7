// The DOS file services over POSIX descriptors, relative to one directory.
#pragma once

#include "platform/dos_files.h"
#include "platform/folder_policy.h"

#include <csignal>
#include <string>
#include <fcntl.h>
#include <sys/stat.h>

namespace gpsum::dos {

class posix_files final : public file_services, public folder_policy {
public:
    // Names are looked up in the directory open as directory_fd (not owned);
    // AT_FDCWD, the default, is the current directory.
    explicit posix_files(int directory_fd = AT_FDCWD, folder_rules rules = {});
    ~posix_files();
    posix_files(const posix_files&) = delete;
    posix_files& operator=(const posix_files&) = delete;

    result get_attributes(const char* name) override;
    result open(const char* name, access mode) override;
    result create(const char* name) override;
    result remove(const char* name) override;
    result device_info(std::int16_t handle) override;
    result read(std::int16_t handle, void* buffer, std::uint16_t count) override;
    result write(std::int16_t handle, const void* buffer, std::uint16_t count) override;
    result seek(std::int16_t handle, std::int32_t offset, origin from) override;
    result close(std::int16_t handle) override;
    bool end_of_data(std::int16_t handle) override;
    void mark_end_of_data(std::int16_t handle) override;
    bool list(entry_visitor visit, void* context) override;
    // The batch policy is this object's own: the refusal, the hold and the
    // locks are of its descriptors.
    folder_policy& policy() override { return *this; }

    result lock_for_reading(std::int16_t handle) override;
    bool length_of(std::int16_t handle, std::int64_t& length) override;
    bool modified_time(std::int16_t handle, file_time& time) override;
    int folder_refusal() const override { return refusal_; }
    void refuse_folder(int error) override { refuse_input(error); }
    void hold_interrupts() override;
    void release_interrupts() override;

    // Where this object's names are looked up.
    int directory() const { return directory_; }

private:
    // Reads of up to 512 bytes cost a system call each; the input is read
    // ahead in blocks of 64 KiB instead, for one handle at a time.  The
    // block is allocated at the first read: on the stack, its pages would
    // all be probed at once under stack clash protection, where a small
    // input touches one.
    struct read_ahead {
        // 128 refills of the stream's 512-byte area a system call: 64 KiB.
        static constexpr unsigned size = 64 * 1024;
        bool direct = false;  // after a refused block read: as asked
        unsigned start = 0;
        unsigned end = 0;
        unsigned char* data = nullptr;  // owned
        // Confined: the system's offset, known since the open, and the size
        // the open found; at_end once a short read reached that size.
        bool offset_known = false;
        bool at_end = false;
        off_t offset = 0;
        off_t size_at_open = 0;
    };
    // Confined: what get_attributes found for a name, for an open of the
    // same name that comes next (see open).
    struct last_look {
        bool valid = false;
        std::string name;
        struct stat st;
    };
    struct handle_record {
        int fd = -1;
        bool end_mark = false;
        bool reads_ahead = false;
        // Writing through a temporary file (rules.replace): renamed over
        // this name at the close, unless a write failed.
        bool replacing = false;
        bool write_failed = false;
        std::string replaces;
        // The open found a regular file: a descriptor's file keeps its kind.
        bool regular = false;
        // Nothing has moved the descriptor's offset from 0 since the open.
        bool at_start = false;
        // The modification time the open's fstat found, where it made one.
        bool time_known = false;
        file_time modified;
    };
    // A run holds one file at a time, its input and then its output; 7 more
    // are room for a caller that holds more: 8.  An open past them fails
    // with error 4, no handle free.
    static constexpr int record_count = 8;

    handle_record* record_of(std::int16_t handle);
    result adopt(int fd, bool reads_ahead, const struct stat* st = nullptr);
    unsigned held(const handle_record* r) const;
    result refuse_input(int error);
    bool own_file(const struct stat& st) const;
    result open_temporary(const char* name, const struct stat* replaced);
    bool shares_bytes(const struct stat& st) const;
    int create_held(const char* name);

    int directory_;
    folder_rules rules_;
    int refusal_ = error_none;
    // Confined: the file last opened for reading, the run's input.
    bool input_known_ = false;
    file_identity input_;
    handle_record records_[record_count];
    read_ahead ahead_;
    last_look look_;
    bool holding_ = false;
    sigset_t before_hold_;
};

}  // namespace gpsum::dos
