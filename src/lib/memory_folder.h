// A folder held in memory for the calls that compute from bytes: at most
// one file, ievads.txt, whose bytes are the caller's (read in place, never
// copied).  Nothing can be written to it; a run over it writes izvads.txt
// through a capture (cli/capture_files.h) stacked on top.
#pragma once

#include "platform/dos_files.h"
#include "platform/folder_policy.h"

#include <cstddef>
#include <cstdint>

namespace gpsum::lib {

class memory_folder final : public dos::file_services {
public:
    // input null: a folder without ievads.txt.
    memory_folder(const void* input, std::size_t size) : bytes_(static_cast<const char*>(input)), size_(size) {}

    dos::result get_attributes(const char* name) override;
    dos::result open(const char* name, dos::access mode) override;
    dos::result create(const char*) override { return dos::failure(dos::error_access_denied); }
    dos::result remove(const char*) override { return dos::failure(dos::error_access_denied); }
    dos::result device_info(std::int16_t) override { return dos::success(0); }
    dos::result read(std::int16_t handle, void* buffer, std::uint16_t count) override;
    dos::result write(std::int16_t, const void*, std::uint16_t) override {
        return dos::failure(dos::error_access_denied);
    }
    dos::result seek(std::int16_t handle, std::int32_t offset, dos::origin from) override;
    dos::result close(std::int16_t handle) override;
    bool end_of_data(std::int16_t handle) override { return valid(handle) && end_mark_; }
    void mark_end_of_data(std::int16_t handle) override {
        if (valid(handle)) end_mark_ = true;
    }
    bool list(dos::entry_visitor visit, void* context) override;
    dos::folder_policy& policy() override { return policy_; }

private:
    // The one handle: the run opens ievads.txt once, and a check's reading
    // of izvads.txt never gets here.
    static constexpr std::int16_t input_handle = 5;
    bool valid(std::int16_t handle) const { return open_ && handle == input_handle; }
    bool is_input(const char* name) const;

    dos::memory_policy policy_;
    const char* bytes_;
    std::size_t size_;
    bool open_ = false;
    bool end_mark_ = false;
    std::uint64_t position_ = 0;
};

}  // namespace gpsum::lib
