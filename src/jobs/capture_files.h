// A folder's file services with its izvads.txt, in any case, replaced by an
// empty stand-in held in memory: a run over them reads the folder as it is
// and writes nothing to it.  `gpsum check` and `gpsum explain` run this way,
// over the folder's name lookup.
#pragma once

#include "jobs/memory_folder.h"
#include "jobs/read_digest.h"
#include "platform/dos_files.h"
#include "platform/folder_policy.h"

#include <string>

namespace gpsum::cli {

class capture_files final : public dos::file_services, public dos::folder_policy {
public:
    // Whether the digest of what the input's reads gave is kept: a check
    // keeps it, to remake its run from the same bytes; a run that is only
    // computed has no use for it.
    enum class reads { kept, not_kept };
    explicit capture_files(dos::file_services& folder, reads digest = reads::kept)
        : folder_(folder), keeps_digest_(digest == reads::kept) {}

    // What the run wrote to izvads.txt.
    const std::string& captured() const { return captured_; }
    // When the input the run last opened was modified, as its open found
    // it; false where the folder keeps no such time.
    bool input_time(dos::file_time& time) const {
        time = input_time_;
        return input_time_known_;
    }
    // What the reads of the folder's files gave: the input's, as a run reads
    // nothing else.
    const read_digest& input_read() const { return input_read_; }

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

    // The folder's policy, but for the stand-in: its truncation empties
    // memory, which no kill can leave half made, so it holds nothing.
    int folder_refusal() const override { return folder_.policy().folder_refusal(); }
    void refuse_folder(int error) override { folder_.policy().refuse_folder(error); }
    void hold_interrupts() override {}
    void release_interrupts() override {}
    dos::result lock_for_reading(std::int16_t handle) override;
    bool length_of(std::int16_t handle, std::int64_t& length) override;
    bool modified_time(std::int16_t handle, dos::file_time& time) override;

private:
    // The stand-in: one file that takes writes into captured_, opened for
    // writing only, under a handle above every one the folder's services
    // give out.
    class stand_in_folder final : public memory_folder {
    public:
        explicit stand_in_folder(std::string& text)
            : memory_folder({.first_handle = stand_in, .handles = 1, .read_only = false}, table_), text_(text) {}

    private:
        bool find(const char* name, memory_file& file) override;
        void each_name(dos::entry_visitor, void*) override {}
        std::string& text_;
        memory_handle table_[1];
    };

    dos::result start_stand_in(dos::access mode);

    static constexpr std::int16_t stand_in = dos::handle_limit;

    dos::file_services& folder_;
    std::string captured_;
    bool input_time_known_ = false;
    dos::file_time input_time_;
    bool keeps_digest_;
    read_digest input_read_;
    stand_in_folder stand_in_{captured_};
};

}  // namespace gpsum::cli
