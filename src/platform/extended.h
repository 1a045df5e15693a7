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
inline bool ext_equal(const extended& a, const extended& b) { return ext_compare(a, b) == ext_order::equal; }

}  // namespace gpsum
