#include "progression/fp_environment.h"

#include "platform/fpu.h"
#include "progression/error_stop.h"

#include <atomic>

namespace gpsum {

namespace {

// The registration is the process's; every other piece of the environment
// is the thread's unit.
std::atomic<bool> installed{false};

}  // namespace

std::uint16_t run_control_word(arithmetic_variant variant) {
    // The software arithmetic stands in with the default word.
    std::uint16_t word = fpu_is_software() ? default87 : control_word_387;
    constexpr std::uint16_t precision_field = 0x0300;
    switch (significand_bits(variant)) {
    case 53: return static_cast<std::uint16_t>((word & ~precision_field) | 0x0200);
    case 24: return static_cast<std::uint16_t>(word & ~precision_field);
    default: return word;
    }
}

bool fp_install() {
    if (installed.load(std::memory_order_acquire)) return true;
    bool done = fpu_install_fault_handler(fp_fault_index, fperror);
    installed.store(done, std::memory_order_release);
    return done;
}

void fp_setup(arithmetic_variant variant) {
    fpu_init();
    fpu_set_control(run_control_word(variant));
}

void fp_shutdown() {
    fpu_init();
    fpu_remove_fault_handler();
    installed.store(false, std::memory_order_release);
}

int fp_fault_index(std::uint16_t status, std::uint16_t control) {
    std::uint16_t pending = fpu_pending(status, control);
    int bit = 0;
    while (bit < 7 && (pending & (1u << bit)) == 0) ++bit;
    if (bit == 7) return 0;  // nothing pending: nothing to report
    if (bit == 1) return 0;  // a denormal operand is used at its value
    return bit + 1;
}

}  // namespace gpsum
