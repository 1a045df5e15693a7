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

class lost_input_guard final : public dos::forwarding_files {
public:
    explicit lost_input_guard(dos::file_services& folder) : forwarding_files(folder) {}

    dos::result open(const char* name, dos::access mode) override;
    dos::result create(const char* name) override;
    int folder_refusal() const override;
    // Why the input could not be opened; error_none when it was.
    int lost() const { return lost_; }

private:
    int lost_ = dos::error_none;  // why the input could not be opened
};

}  // namespace gpsum::cli
