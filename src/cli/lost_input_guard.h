// A run's file services over a folder that a walk found, where an input
// that cannot be opened leaves izvads.txt as it is.  The walk takes a folder
// with an izvads.txt and no ievads.txt so that a lost input shows; run as
// the bare run would, such a folder would get the result 0 written over
// the one it keeps.  Here the input's failed open ends the folder as a
// refused input does (folder_refusal): nothing is created or opened for
// writing, and the run ends with status 1 and the open's reason.
#pragma once

#include "platform/dos_files.h"

namespace gpsum::cli {

class lost_input_guard final : public dos::file_services {
public:
    explicit lost_input_guard(dos::file_services& folder) : folder_(folder) {}

    dos::result get_attributes(const char* name) override { return folder_.get_attributes(name); }
    dos::result open(const char* name, dos::access mode) override;
    dos::result create(const char* name) override;
    dos::result remove(const char* name) override { return folder_.remove(name); }
    dos::result device_info(std::int16_t handle) override { return folder_.device_info(handle); }
    dos::result read(std::int16_t handle, void* buffer, std::uint16_t count) override {
        return folder_.read(handle, buffer, count);
    }
    dos::result write(std::int16_t handle, const void* buffer, std::uint16_t count) override {
        return folder_.write(handle, buffer, count);
    }
    dos::result seek(std::int16_t handle, std::int32_t offset, dos::origin from) override {
        return folder_.seek(handle, offset, from);
    }
    dos::result close(std::int16_t handle) override { return folder_.close(handle); }
    bool end_of_data(std::int16_t handle) override { return folder_.end_of_data(handle); }
    void mark_end_of_data(std::int16_t handle) override { folder_.mark_end_of_data(handle); }
    bool list(dos::entry_visitor visit, void* context) override { return folder_.list(visit, context); }
    dos::result lock_for_reading(std::int16_t handle) override { return folder_.lock_for_reading(handle); }
    bool length_of(std::int16_t handle, std::int64_t& length) override { return folder_.length_of(handle, length); }
    int folder_refusal() const override;
    // Why the input could not be opened; error_none when it was.
    int lost() const { return lost_; }
    void refuse_folder(int error) override { folder_.refuse_folder(error); }
    void hold_interrupts() override { folder_.hold_interrupts(); }
    void release_interrupts() override { folder_.release_interrupts(); }

private:
    dos::file_services& folder_;
    int lost_ = dos::error_none;  // why the input could not be opened
};

}  // namespace gpsum::cli
