// The software unit's words and its one door for exceptions.
#include "platform/soft/soft_fpu.h"

#include <csignal>

namespace gpsum::soft {

std::uint16_t control = reset_control;
std::uint16_t status = 0;
fpu_fault_handler handler = nullptr;

void report_unmasked() {
    auto pending = static_cast<std::uint16_t>(status & ~control & fpu_flag_bits);
    if (handler != nullptr && handler(status, control)) {
        // Absorbed: the unmasked flags are cleared, the masked ones stay.
        status &= static_cast<std::uint16_t>(~pending);
        return;
    }
    // No handler takes it: the process dies of it, as of the unit's report.
    std::signal(SIGFPE, SIG_DFL);
    std::raise(SIGFPE);
}

}  // namespace gpsum::soft
