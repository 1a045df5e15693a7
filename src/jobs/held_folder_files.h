// File services over a folder held in memory (held_folder.h), as a
// confined batch meets such things on disk.  Only regular files open; a
// directory is refused as ever, and a link or a device for what it is,
// never followed.  Its listing, like a folder's on disk, holds the
// directories too: one of the names makes the other ambiguous.
#pragma once

#include "jobs/held_folder.h"
#include "platform/dos_files.h"
#include "platform/folder_policy.h"

namespace gpsum::cli {

// What an archive holds is read, never written: nothing is made, removed
// or written there, and no entry is a device.
class read_only_services : public dos::file_services {
public:
    dos::result create(const char*) override { return dos::failure(dos::error_access_denied); }
    dos::result remove(const char*) override { return dos::failure(dos::error_access_denied); }
    dos::result device_info(std::int16_t) override { return dos::success(0); }
    dos::result write(std::int16_t, const void*, std::uint16_t) override {
        return dos::failure(dos::error_access_denied);
    }

protected:
    read_only_services() = default;
    ~read_only_services() = default;
    read_only_services(const read_only_services&) = default;
    read_only_services& operator=(const read_only_services&) = default;
};

class held_folder_files final : public read_only_services, public dos::folder_policy {
public:
    explicit held_folder_files(const std::vector<held_file>& files) : files_(files) {}

    dos::result get_attributes(const char* name) override;
    dos::result open(const char* name, dos::access mode) override;
    dos::result read(std::int16_t handle, void* buffer, std::uint16_t count) override;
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
    // Nobody else writes or locks what is held, and nothing is truncated.
    void hold_interrupts() override {}
    void release_interrupts() override {}
    dos::result lock_for_reading(std::int16_t) override { return dos::success(0); }
    bool length_of(std::int16_t handle, std::int64_t& length) override;

private:
    const held_file* find(const char* name) const;
    struct handle_state {
        const held_file* file = nullptr;
        std::int64_t position = 0;
        bool end_mark = false;
    };
    handle_state* state_of(std::int16_t handle);

    static constexpr std::int16_t first_handle = 5;
    const std::vector<held_file>& files_;
    handle_state handles_[4];
    int refusal_ = dos::error_none;
};

// Whether a folder holds both files, no directory of either name: it was
// whole before damage that ends the archive after it.
bool held_whole(const held_folder& folder);

}  // namespace gpsum::cli
