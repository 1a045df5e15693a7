// The software unit's words and its one door for exceptions.
#include "platform/soft/soft_fpu.h"

#include <csignal>

namespace gpsum::soft {

thread_local std::uint16_t control = reset_control;
thread_local std::uint16_t status = 0;
fpu_fault_classifier classifier = nullptr;
fpu_fault_stop stop = nullptr;

void report_unmasked() {
    std::uint16_t pending = fpu_pending(status, control);
    int fault = classifier != nullptr ? classifier(status, control) : -1;
    if (fault == 0) {
        // Absorbed: the unmasked flags are cleared, the masked ones stay.
        status &= static_cast<std::uint16_t>(~pending);
        return;
    }
    // Nothing is between the operation and the stop: it may leave from here.
    if (fault > 0 && stop != nullptr) stop(fault);
    // No handler takes it: the process dies of it, as of the unit's report.
    std::signal(SIGFPE, SIG_DFL);
    std::raise(SIGFPE);
}

}  // namespace gpsum::soft
