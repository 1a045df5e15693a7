// Extended operations on the host's x87 unit.
//
// Each operation is one asm statement that loads its operands, performs one
// instruction, stores the result and waits, so that an unmasked condition is
// reported inside the operation that raised it.  The statements are volatile
// so the compiler neither folds, deletes nor reorders them; no C++ floating
// type takes part, since compilers narrow such expressions to SSE and emit
// quiet comparisons.
//
// Two-register arithmetic forms with a destination other than %st are
// avoided: the assembler swaps fsub/fsubr and fdiv/fdivr there.
#pragma once

#include "platform/extended_bits.h"

#include <cstdint>

namespace gpsum {


// a op b: loads b, then a on top, applies `op %st(1), %st` (st = a op b),
// stores the result, pops b and waits.
// clang-format off
#define GPSUM_X87_BINARY(name, op)                                      \
    inline extended name(const extended& a, const extended& b) {     \
        extended r;                                                     \
        __asm__ volatile("fldt %2\n\t"                                   \
                         "fldt %1\n\t" op " %%st(1), %%st\n\t"           \
                         "fstpt %0\n\t"                                  \
                         "fstp %%st(0)\n\t"                              \
                         "fwait"                                        \
                         : "=m"(r)                                      \
                         : "m"(a), "m"(b)                               \
                         : "st", "st(1)");                              \
        return r;                                                       \
    }
// clang-format on

GPSUM_X87_BINARY(ext_add, "fadd")
GPSUM_X87_BINARY(ext_sub, "fsub")
GPSUM_X87_BINARY(ext_mul, "fmul")
GPSUM_X87_BINARY(ext_div, "fdiv")

#undef GPSUM_X87_BINARY

inline extended ext_neg(const extended& a) {
    extended r;
    __asm__ volatile(
        "fldt %1\n\t"
        "fchs\n\t"
        "fstpt %0\n\t"
        "fwait"
        : "=m"(r)
        : "m"(a)
        : "st");
    return r;
}

// fcomi is the ordered comparison: any NaN operand raises invalid.
inline ext_order ext_compare(const extended& a, const extended& b) {
    unsigned char below, equal, unordered;
    __asm__ volatile(
        "fldt %4\n\t"
        "fldt %3\n\t"
        "fcomip %%st(1), %%st\n\t"
        "fstp %%st(0)\n\t"
        "fwait\n\t"
        "setb %0\n\t"
        "sete %1\n\t"
        "setp %2"
        : "=q"(below), "=q"(equal), "=q"(unordered)
        : "m"(a), "m"(b)
        : "st", "st(1)", "cc");
    if (unordered) return ext_order::unordered;
    if (equal) return ext_order::equal;
    return below ? ext_order::less : ext_order::greater;
}

inline extended ext_from_i16(std::int16_t v) {
    extended r;
    __asm__ volatile("filds %1\n\tfstpt %0\n\tfwait" : "=m"(r) : "m"(v) : "st");
    return r;
}

inline extended ext_from_i32(std::int32_t v) {
    extended r;
    __asm__ volatile("fildl %1\n\tfstpt %0\n\tfwait" : "=m"(r) : "m"(v) : "st");
    return r;
}

inline extended ext_from_single(single v) {
    extended r;
    __asm__ volatile("flds %1\n\tfstpt %0\n\tfwait" : "=m"(r) : "m"(v.bits) : "st");
    return r;
}

inline extended ext_from_double(double v) {
    extended r;
    __asm__ volatile("fldl %1\n\tfstpt %0\n\tfwait" : "=m"(r) : "m"(v) : "st");
    return r;
}

inline single ext_to_single(const extended& a) {
    single r;
    __asm__ volatile("fldt %1\n\tfstps %0\n\tfwait" : "=m"(r.bits) : "m"(a) : "st");
    return r;
}

// The rounding control is set to truncation (11) for the one conversion and
// the saved word is loaded back unchanged, masks included.
inline std::int16_t ext_trunc_i16(const extended& a) {
    std::int16_t r;
    std::uint16_t saved, truncating;
    __asm__ volatile(
        "fnstcw %1\n\t"
        "movw %1, %%ax\n\t"
        "orw %4, %%ax\n\t"
        "movw %%ax, %2\n\t"
        "fldcw %2\n\t"
        "fldt %3\n\t"
        "fistps %0\n\t"
        "fldcw %1\n\t"
        "fwait"
        : "=m"(r), "=m"(saved), "=m"(truncating)
        : "m"(a), "i"(control_rounding_bits)
        : "ax", "st");
    return r;
}

// Waits for the unit to deliver any pending report, and keeps the compiler
// from moving the computation of value, or anything before it, past here.
inline void ext_settle(const extended& value) { __asm__ volatile("fwait" : : "m"(value) : "memory"); }

}  // namespace gpsum
