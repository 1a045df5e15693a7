// The extended operations on gpsum's software arithmetic.
#pragma once

#include "platform/soft/soft_fpu.h"

namespace gpsum {

inline extended ext_add(extended a, extended b) { return soft::add(a, b); }
inline extended ext_sub(extended a, extended b) { return soft::sub(a, b); }
inline extended ext_mul(extended a, extended b) { return soft::mul(a, b); }
inline extended ext_div(extended a, extended b) { return soft::div(a, b); }
inline extended ext_neg(extended a) { return soft::neg(a); }
inline ext_order ext_compare(extended a, extended b) { return soft::compare(a, b); }
inline extended ext_from_i16(std::int16_t v) { return soft::from_i16(v); }
inline extended ext_from_i32(std::int32_t v) { return soft::from_i32(v); }
inline extended ext_from_single(single v) { return soft::from_single(v); }
inline extended ext_from_double(double v) { return soft::from_double(v); }
inline single ext_to_single(extended a) { return soft::to_single(a); }
inline std::int16_t ext_trunc_i16(extended a) { return soft::trunc_i16(a); }

// Faults are reported inside the operation that raised them: there is
// nothing to wait for, only the compiler to hold back.
inline void ext_settle(const extended& value) { __asm__ volatile("" : : "m"(value) : "memory"); }

}  // namespace gpsum
