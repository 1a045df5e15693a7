// The DOS file services over files held in memory: one handle table, each
// handle with its file, position and end-of-data mark, reads, seeks and
// writes over byte buffers, and the policy of a folder nobody else touches.
// What the folder holds is its derived class's: the class finds a file by
// name, lists the names, and in a writable folder makes and removes files.
#pragma once

#include "platform/dos_files.h"
#include "platform/folder_policy.h"

#include <algorithm>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace gpsum::cli {

// What a folder nobody writes answers: nothing is made, removed or
// written there, and nothing in it is a device.
class read_only_services : public dos::file_services {
public:
    dos::result create(const char*) override { return denied(); }
    dos::result remove(const char*) override { return denied(); }
    dos::result device_info(std::int16_t) override { return no_device(); }
    dos::result write(std::int16_t, const void*, std::uint16_t) override { return denied(); }

    static dos::result denied() { return dos::failure(dos::error_access_denied); }
    static dos::result no_device() { return dos::success(0); }

protected:
    read_only_services() = default;
    ~read_only_services() = default;
    read_only_services(const read_only_services&) = default;
    read_only_services& operator=(const read_only_services&) = default;
};

// A file as the folder finds it; what it views stays where it is while the
// file is there.
struct memory_file {
    const void* identity = nullptr;                     // the same for each finding of the same file
    std::uint16_t attributes = dos::attribute_archive;  // as 43h gives them
    std::string_view bytes;                             // what a read gives, without text
    // Where writes go and reads come from, or null: the file is read only
    // through its handles.
    std::string* text = nullptr;
    std::int64_t size = 0;          // without text, its length, which may be more than bytes holds
    int refused = dos::error_none;  // an open fails so, and refuses the folder
    bool fails_past_bytes = false;  // a read at the end of bytes fails: it was not given whole
    bool write_only = false;        // opened for writing only; a reader is at its end
    bool device = false;            // writes are appended, and nothing truncates it
    bool time_known = false;        // modified holds when it was last modified
    dos::file_time modified;
};

// The state of one handle: its file, the position, the end mark; all but
// open are set at each opening.
struct memory_handle {
    bool open = false;
    bool removed = false;  // its file was removed under it: no read, write or seek
    memory_file file;
    std::int64_t position = 0;
    bool end_mark = false;
};

// Where a folder's callers differ in what it answers.
struct memory_rules {
    std::int16_t first_handle = 5;
    int handles = 4;  // at most as many as the table it is given holds
    // Nothing is created, removed or written (read_only_services).
    bool read_only = true;
    // length_of gives a file's size; else it knows no more than 42h.
    bool knows_lengths = false;
    // Once the folder is refused, an open for writing fails with the refusal.
    bool refusal_ends_writing = false;
};

class memory_folder : public dos::file_services, public dos::folder_policy {
public:
    dos::result get_attributes(const char* name) override;
    dos::result open(const char* name, dos::access mode) override;
    dos::result create(const char* name) override;
    dos::result remove(const char* name) override;
    dos::result device_info(std::int16_t handle) override;
    dos::result read(std::int16_t handle, void* buffer, std::uint16_t count) override;
    dos::result write(std::int16_t handle, const void* buffer, std::uint16_t count) override;
    dos::result seek(std::int16_t handle, std::int32_t offset, dos::origin from) override;
    dos::result close(std::int16_t handle) override;
    bool end_of_data(std::int16_t handle) override;
    void mark_end_of_data(std::int16_t handle) override;
    bool list(dos::entry_visitor visit, void* context) override;
    dos::folder_policy& policy() override { return *this; }

    int folder_refusal() const override { return refusal_; }
    void refuse_folder(int error) override {
        if (refusal_ == dos::error_none) refusal_ = error;
    }
    // Nobody else writes or locks what is held, and nothing is truncated on a disk.
    void hold_interrupts() override {}
    void release_interrupts() override {}
    dos::result lock_for_reading(std::int16_t) override { return dos::success(0); }
    bool length_of(std::int16_t handle, std::int64_t& length) override;
    bool modified_time(std::int16_t handle, dos::file_time& time) override;

    // Whether the handle is open.
    bool holds(std::int16_t handle) const;
    int open_handles() const;

protected:
    // The table is the derived class's, so that a folder takes no memory
    // but its own object: the calls over bytes make one each.
    memory_folder(memory_rules rules, std::span<memory_handle> table)
        : rules_(rules), handles_(table.first(std::min(table.size(), static_cast<std::size_t>(rules.handles)))) {}
    ~memory_folder() = default;
    memory_folder(const memory_folder&) = delete;
    memory_folder& operator=(const memory_folder&) = delete;

    // The file of that name, set over a file as memory_file{} makes it;
    // false when there is none.
    virtual bool find(const char* name, memory_file& file) = 0;
    // Each name, until visit returns false.
    virtual void each_name(dos::entry_visitor visit, void* context) = 0;
    // A writable folder's: an empty file of that name (none is there), and
    // the removal of one that is.
    virtual void make(const char*) {}
    virtual void erase(const char*) {}

private:
    using handle_state = memory_handle;
    // The open handle whose file is there; null when either is gone.
    handle_state* state_of(std::int16_t handle);
    handle_state* open_state(std::int16_t handle);
    int slot_of(std::int16_t handle) const;  // -1: no open handle

    memory_rules rules_;
    std::span<memory_handle> handles_;
    int refusal_ = dos::error_none;
};

}  // namespace gpsum::cli
