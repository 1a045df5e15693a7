// The x87 unit's state: its control and status words.
#include "platform/fpu.h"

#include <cstdint>

namespace gpsum {

void fpu_init() { __asm__ volatile("fninit" ::: "memory"); }

void fpu_set_control(std::uint16_t control) { __asm__ volatile("fldcw %0" : : "m"(control) : "memory"); }

std::uint16_t fpu_control() {
    std::uint16_t control;
    __asm__ volatile("fnstcw %0" : "=m"(control) : : "memory");
    return control;
}

void fpu_clear_flags() { __asm__ volatile("fnclex" ::: "memory"); }

std::uint16_t fpu_flags() {
    std::uint16_t status;
    __asm__ volatile("fnstsw %0" : "=m"(status) : : "memory");
    return static_cast<std::uint16_t>(status & fpu_flag_bits);
}

// log2(e) x log2(10), both loaded as constants, is inexact and far from
// every range end; the registers alone take part.
void fpu_raise_inexact() {
    __asm__ volatile(
        "fldl2e\n\t"
        "fldl2t\n\t"
        "fmulp %%st, %%st(1)\n\t"
        "fstp %%st(0)\n\t"
        "fwait" ::
            : "st", "st(1)", "memory");
}

bool fpu_is_software() { return false; }

}  // namespace gpsum
