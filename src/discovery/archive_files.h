// One entry of an archive read as a stream while the archive passes: the
// file services of an ievads.txt too large to hold, run as it goes by.
#pragma once

#include "jobs/held_folder_files.h"
#include "platform/archive_reader.h"
#include "platform/dos_files.h"
#include "platform/folder_policy.h"

#include <string>

namespace gpsum::cli {

// A regular entry of the archive as the one file of a folder, its bytes
// read from the archive as the run asks for them, after those already
// read (prefix): nothing more is held.  When refused is set (an encrypted
// entry), every read fails.
class entry_stream_files final : public read_only_services {
public:
    // modified: when the entry was last modified, by its header.
    entry_stream_files(archive_reader& archive, std::string name, bool refused, std::string prefix = {},
                       std::int64_t modified = archive_item::modified_unknown)
        : archive_(archive), name_(std::move(name)), refused_(refused), prefix_(std::move(prefix)) {
        if (modified != archive_item::modified_unknown) policy_.know_time(dos::file_time{modified, 0});
    }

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
    std::string prefix_;
    std::size_t prefix_at_ = 0;
    bool open_ = false;
    bool used_ = false;  // the stream cannot be read twice
    bool end_mark_ = false;
    bool ended_ = false;
    std::string problem_;
};

}  // namespace gpsum::cli
