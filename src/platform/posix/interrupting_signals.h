// The signals that end a process when a user or a supervisor asks it to
// stop: held where an izvads.txt may be half made.
#pragma once

#include <csignal>

namespace gpsum::posix {

inline sigset_t interrupting_signals() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGHUP);
    sigaddset(&set, SIGQUIT);
    return set;
}

}  // namespace gpsum::posix
