// A write beyond the file-size limit (ulimit -f) raises SIGXFSZ in the
// thread that wrote, and its default action ends the process.  The command
// ignores the signal for the whole process; a library may not change the
// caller's dispositions, so a call that writes holds the signal in its own
// thread and takes back the one its write raised.  The write then fails
// with EFBIG, which the run reports as a result not written in full.
#pragma once

#include <signal.h>

namespace gpsum::lib {

class file_size_signal_held {
public:
    file_size_signal_held();
    ~file_size_signal_held();
    file_size_signal_held(const file_size_signal_held&) = delete;
    file_size_signal_held& operator=(const file_size_signal_held&) = delete;

private:
    sigset_t before_;
    bool held_ = false;
    // A signal already pending is the caller's, and stays.
    bool was_pending_ = false;
};

}  // namespace gpsum::lib
