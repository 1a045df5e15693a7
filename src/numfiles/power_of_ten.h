// 10^k by square-and-multiply on extended reals, each product rounded: the
// reader's scaling and the formatter's split both use this one sequence of
// operations, so their powers agree bit for bit.
#pragma once

#include "platform/extended.h"

#include <cstdint>

namespace gpsum {

// For 0 <= k <= 4932; 10^0 is 1.  Exact up to 10^27.
inline extended power_of_ten(std::int32_t k) {
    extended p = ext_one;
    extended a = ext_ten;
    while (k > 0) {
        if (k & 1) p = ext_mul(a, p);
        k >>= 1;
        if (k > 0) a = ext_mul(a, a);
    }
    return p;
}

// 10^k for k up to exact_powers_of_ten - 1, as power_of_ten makes it at
// 64-bit precision, without its products.
//
// Why it is the same.  10^k = 5^k 2^k, and 5^k is below 2^63 for k <= 27,
// so 10^k and every power of ten the square-and-multiply forms on its way
// to it (its A reaches 10^16 at most) fit a 64-bit significand: each
// product is exact, raises no flag, and the result is 10^k itself.  At a
// reduced precision those products round from 10^23 (53 bits) or 10^11
// (24 bits) on, so there only power_of_ten gives them.
inline constexpr int exact_powers_of_ten = 28;

constexpr extended exact_power_of_ten(int k) {
    std::uint64_t five = 1;
    for (int i = 0; i < k; ++i) five *= 5;
    int bits = 64 - __builtin_clzll(five);
    return ext_from_bits(static_cast<std::uint16_t>(ext_bias + k + bits - 1), five << (64 - bits));
}

}  // namespace gpsum
