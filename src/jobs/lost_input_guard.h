// A run's file services over a batch's folder, where an input that cannot
// be opened for the folder's own reasons leaves izvads.txt as it is.  The
// walk takes a folder with an izvads.txt and no ievads.txt so that a lost
// input shows; run as the bare run would, such a folder would get the
// result 0 written over the one it keeps.  An ambiguous input (two entries
// in other cases) is no input either way, in any folder of a batch: which
// of them was meant is not known, and a result written for neither would
// stand for both.  A folder named on the command line that has no input at
// all is run as the bare run runs it.  Here the input's failed open ends
// the folder as a refused input does (folder_refusal): nothing is created
// or opened for writing, and the run ends with status 1 and the open's
// reason.
#pragma once

#include "platform/dos_files.h"
#include "platform/folder_policy.h"

namespace gpsum::cli {

class lost_input_guard final : public dos::forwarding_files, public dos::folder_policy {
public:
    // walked: the folder was found by a walk, and any failed open of its
    // input is a lost one; otherwise only an ambiguous name is.
    lost_input_guard(dos::file_services& folder, bool walked) : forwarding_files(folder), walked_(walked) {}

    dos::result open(const char* name, dos::access mode) override;
    dos::result create(const char* name) override;
    dos::folder_policy& policy() override { return *this; }
    // The folder's policy, with a lost input as one more refusal.
    int folder_refusal() const override;
    void refuse_folder(int error) override { folder_.policy().refuse_folder(error); }
    void hold_interrupts() override { folder_.policy().hold_interrupts(); }
    void release_interrupts() override { folder_.policy().release_interrupts(); }
    dos::result lock_for_reading(std::int16_t handle) override { return folder_.policy().lock_for_reading(handle); }
    bool length_of(std::int16_t handle, std::int64_t& length) override {
        return folder_.policy().length_of(handle, length);
    }
    bool modified_time(std::int16_t handle, dos::file_time& time) override {
        return folder_.policy().modified_time(handle, time);
    }
    // Why the input could not be opened; error_none when it was.
    int lost() const { return lost_; }

private:
    bool walked_;
    int lost_ = dos::error_none;  // why the input could not be opened
};

}  // namespace gpsum::cli
