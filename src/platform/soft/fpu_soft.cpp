// The unit's state on the software arithmetic.
#include "platform/fpu.h"
#include "platform/soft/soft_fpu.h"

namespace gpsum {

// Resets the calling thread's words only; the handler pair, shared by the whole process, stays
// installed.
void fpu_init() {
    soft::control = soft::reset_control;
    soft::status = 0;
}

// Flags already set are not reported here, even if the new word unmasks them: the next raise()
// looks at the whole status word.
void fpu_set_control(std::uint16_t control) { soft::control = control; }
std::uint16_t fpu_control() { return soft::control; }
void fpu_clear_flags() { soft::status &= static_cast<std::uint16_t>(~fpu_flag_bits); }
std::uint16_t fpu_flags() { return static_cast<std::uint16_t>(soft::status & fpu_flag_bits); }
void fpu_raise_inexact() { soft::raise(fpu_inexact); }
bool fpu_install_fault_handler(fpu_fault_classifier classify, fpu_fault_stop stop) {
    soft::classifier = classify;
    soft::stop = stop;
    return true;
}
// With no classifier, report_unmasked() ends the process through the default SIGFPE.
void fpu_remove_fault_handler() {
    soft::classifier = nullptr;
    soft::stop = nullptr;
}
bool fpu_is_software() { return true; }

}  // namespace gpsum
