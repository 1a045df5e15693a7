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

}  // namespace gpsum
