// Interrupting signals (SIGINT, SIGTERM, SIGHUP, SIGQUIT) for a process that
// runs many folders.  While a watch is on, every thread holds them and one
// watcher thread takes them; signals that the caller had set to be ignored
// stay ignored.  A first signal stops new folders: the batch lets the runs
// under way end, prints their reports and ends the watch, whereupon the
// signal takes its usual effect (for these, the end of the process).  A
// second signal, or a batch not ended a second after the first, ends the
// process at once.  Either way no run is cut between the truncation of its
// izvads.txt and the close: the end waits for those, and a run that comes
// to a truncation after that point waits there for the end.
#pragma once

#include <atomic>

namespace gpsum {

class interrupt_watch {
public:
    // Blocks the signals in the calling thread (and so in every thread it
    // starts afterwards) and starts the watcher.
    interrupt_watch();
    // Stops the watcher and unblocks the signals; a signal that came takes
    // effect then.
    ~interrupt_watch();
    interrupt_watch(const interrupt_watch&) = delete;
    interrupt_watch& operator=(const interrupt_watch&) = delete;

    // True once a signal has come.
    bool requested() const;

    // Around the part of a run from the truncation of a file to its close.
    void enter_write();
    void leave_write();

private:
    struct state;
    state* state_;
};

}  // namespace gpsum
