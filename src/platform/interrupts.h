// Interrupting signals (SIGINT, SIGTERM, SIGHUP, SIGQUIT) for a process that
// runs folders on several threads.  A run holds them on its own thread from
// the truncation of izvads.txt to its close, but the process would still
// die of one delivered to another thread.  So while a watch is on, every
// thread holds them and one watcher thread takes them: once a signal has
// come and no run is under way any more, the signal takes its usual effect
// (for these, the end of the process).  The workers take no new folder once
// one has come.
#pragma once

#include <atomic>

namespace gpsum {

class interrupt_watch {
public:
    // Blocks the signals in the calling thread (and so in every thread it
    // starts afterwards) and starts the watcher.  busy counts the runs under
    // way; a worker counts itself in before it looks at requested().
    explicit interrupt_watch(const std::atomic<int>& busy);
    // Stops the watcher and unblocks the signals.
    ~interrupt_watch();
    interrupt_watch(const interrupt_watch&) = delete;
    interrupt_watch& operator=(const interrupt_watch&) = delete;

    // True once a signal has come.
    bool requested() const;

private:
    struct state;
    state* state_;
};

}  // namespace gpsum
