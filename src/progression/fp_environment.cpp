#include "progression/fp_environment.h"

#include "platform/fpu.h"
#include "progression/error_stop.h"

namespace gpsum {

std::uint16_t run_control_word() {
    // The software arithmetic stands in with the default word.
    return fpu_is_software() ? __default87 : control_word_387;
}

void fp_setup() {
    fpu_init();
    fpu_install_fault_handler(fp_fault_handler);
    fpu_set_control(run_control_word());
}

void fp_shutdown() {
    fpu_init();
    fpu_remove_fault_handler();
}

bool fp_fault_handler(std::uint16_t status, std::uint16_t control) {
    std::uint16_t pending = status & ~control & fpu_flag_bits;
    int bit = 0;
    while (bit < 7 && (pending & (1u << bit)) == 0) ++bit;
    if (bit == 7) return true;  // nothing pending: nothing to report
    if (bit == 1) return true;  // a denormal operand is used at its value
    __fperror(bit + 1);
}

}  // namespace gpsum
