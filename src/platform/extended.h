// The extended real and its operations.  The backend is chosen when gpsum is
// built: the host's x87 unit where it has one, our own software arithmetic
// elsewhere (or when GPSUM_SOFTFLOAT is set).  Both offer the same functions:
//
//   ext_add ext_sub ext_mul ext_div ext_neg      one rounded operation each
//   ext_compare                                  ordered: a NaN is invalid
//   ext_from_i16 ext_from_i32                    exact
//   ext_from_single ext_from_double              exact widening
//   ext_to_single                                rounded to 24 bits
//   ext_trunc_i16                                toward zero, whatever the
//                                                rounding control says
//
// and the unit's state (fpu.h).  Every operation runs under the control word
// in force; an unmasked condition goes to the installed fault handler before
// the operation returns.
#pragma once

#include "platform/extended_bits.h"

#if GPSUM_SOFTFLOAT
#include "platform/soft/extended_soft.h"
#else
#include "platform/x87/extended_x87.h"
#endif

namespace gpsum {

inline bool ext_less(const extended& a, const extended& b) { return ext_compare(a, b) == ext_order::less; }

// True for a value the unit compares without raising anything: a zero, or
// a normal finite value with its integer bit (no NaN, infinity, denormal or
// unsupported encoding).
constexpr bool ext_plain(const extended& x) {
    int e = ext_biased_exponent(x);
    if (e == 0) return ext_mantissa(x) == 0;
    return e != ext_exponent_mask && (ext_mantissa(x) & ext_integer_bit) != 0;
}

// a < b as ext_less decides it.  For two plain values the order follows from
// the bits (zeros of both signs equal; otherwise sign, then exponent and
// mantissa), and the unit would raise no flag, so the unit is not asked;
// any other operand goes to it, with whatever it raises.
inline bool ext_less_plain(const extended& a, const extended& b) {
    if (!ext_plain(a) || !ext_plain(b)) return ext_less(a, b);
    bool a_zero = ext_biased_exponent(a) == 0;
    bool b_zero = ext_biased_exponent(b) == 0;
    if (a_zero && b_zero) return false;
    bool a_negative = !a_zero && ext_sign(a);
    bool b_negative = !b_zero && ext_sign(b);
    if (a_negative != b_negative) return a_negative;
    // Same sign (a zero counts as either): compare magnitudes.
    auto magnitude_less = [](const extended& x, const extended& y) {
        if (ext_biased_exponent(x) != ext_biased_exponent(y)) return ext_biased_exponent(x) < ext_biased_exponent(y);
        return ext_mantissa(x) < ext_mantissa(y);
    };
    if (a_zero) return !b_negative;
    if (b_zero) return a_negative;
    return a_negative ? magnitude_less(b, a) : magnitude_less(a, b);
}
inline bool ext_equal(const extended& a, const extended& b) { return ext_compare(a, b) == ext_order::equal; }

}  // namespace gpsum
