// File services over what an archive holds, for the run and the checks
// that read folders through file services: one entry read as a stream
// while the archive passes, and a directory of the archive as a listing
// held in memory.
#pragma once

#include "platform/archive_reader.h"
#include "platform/dos_files.h"
#include "platform/folder_policy.h"

#include <string>
#include <vector>

namespace gpsum::cli {

// One entry of an archive's directory, named like ievads.txt or izvads.txt.
struct archive_file {
    std::string name;  // the last part of its path, as stored
    archive_entry_type type = archive_entry_type::regular;
    std::string bytes;      // a regular file's bytes: all of them, or the first
    std::int64_t size = 0;  // its size, which may be more than bytes holds
    std::string problem;    // why it could not be read ("truncated at byte N"), or empty
};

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

// A regular entry of the archive as the one file of a folder, its bytes
// read from the archive as the run asks for them: nothing is held.  When
// refused is set (an encrypted entry), every read fails.
class entry_stream_files final : public read_only_services {
public:
    entry_stream_files(archive_reader& archive, std::string name, bool refused)
        : archive_(archive), name_(std::move(name)), refused_(refused) {}

    // Why a read of the archive failed, or empty.
    const std::string& problem() const { return problem_; }
    // Reads what is left of the entry, keeping nothing, for the checks the
    // archive makes at its end (a checksum); false when a read failed.
    bool read_on();

    dos::result get_attributes(const char* name) override;
    dos::result open(const char* name, dos::access mode) override;
    dos::result read(std::int16_t handle, void* buffer, std::uint16_t count) override;
    // Only the text mode's step back before its end mark: no read follows.
    dos::result seek(std::int16_t, std::int32_t, dos::origin) override { return dos::success(0); }
    dos::result close(std::int16_t handle) override;
    bool end_of_data(std::int16_t) override { return end_mark_; }
    void mark_end_of_data(std::int16_t) override { end_mark_ = true; }
    bool list(dos::entry_visitor visit, void* context) override;
    dos::folder_policy& policy() override { return policy_; }

private:
    static constexpr std::int16_t entry_handle = 5;

    dos::memory_policy policy_;
    archive_reader& archive_;
    std::string name_;
    bool refused_;
    bool open_ = false;
    bool used_ = false;  // the stream cannot be read twice
    bool end_mark_ = false;
    bool ended_ = false;
    std::string problem_;
};

// A directory of the archive as a folder: its entries named like the two
// files, as a confined batch meets such things on disk.  Only regular
// files open; a directory is refused as ever, and a link or a device for
// what it is, never followed.  Its listing, like a folder's on disk, holds
// the directories too: one of the names makes the other ambiguous.
class archive_folder_files final : public read_only_services, public dos::folder_policy {
public:
    explicit archive_folder_files(const std::vector<archive_file>& files) : files_(files) {}

    dos::result get_attributes(const char* name) override;
    dos::result open(const char* name, dos::access mode) override;
    dos::result read(std::int16_t handle, void* buffer, std::uint16_t count) override;
    dos::result seek(std::int16_t handle, std::int32_t offset, dos::origin from) override;
    bool length_of(std::int16_t handle, std::int64_t& length) override;
    dos::result close(std::int16_t handle) override;
    bool end_of_data(std::int16_t handle) override;
    void mark_end_of_data(std::int16_t handle) override;
    bool list(dos::entry_visitor visit, void* context) override;
    dos::folder_policy& policy() override { return *this; }
    int folder_refusal() const override { return refusal_; }
    void refuse_folder(int error) override {
        if (refusal_ == dos::error_none) refusal_ = error;
    }
    // An archive is read, never written: no truncation to hold through and
    // no writer to wait for.
    void hold_interrupts() override {}
    void release_interrupts() override {}
    dos::result lock_for_reading(std::int16_t) override { return dos::success(0); }

private:
    const archive_file* find(const char* name) const;
    struct handle_state {
        const archive_file* file = nullptr;
        std::int64_t position = 0;
        bool end_mark = false;
    };
    handle_state* state_of(std::int16_t handle);

    static constexpr std::int16_t first_handle = 5;
    const std::vector<archive_file>& files_;
    handle_state handles_[4];
    int refusal_ = dos::error_none;
};

}  // namespace gpsum::cli
