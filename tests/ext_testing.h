// Printing and comparing extended reals by their bit patterns.
#pragma once

#include "platform/extended.h"

#include <cstdint>
#include <cstdio>
#include <ostream>

namespace gpsum {

// GoogleTest finds this by argument-dependent lookup, so it must stay in the type's own namespace.
// The text takes 28 characters and a null, which the 40 bytes hold.
inline void PrintTo(const extended& x, std::ostream* os) {
    char text[40];
    std::snprintf(text, sizeof text, "{0x%04X, 0x%016llX}", static_cast<unsigned>(x.field),
                  static_cast<unsigned long long>(x.mantissa));
    *os << text;
}

inline void PrintTo(const single& x, std::ostream* os) {
    // Ten characters, 0x and eight digits, and a null fit in 16.
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(x.bits));
    *os << text;
}

}  // namespace gpsum

namespace gpsum_test {

inline gpsum::extended bits(std::uint16_t field, std::uint64_t mantissa) {
    return gpsum::ext_from_bits(field, mantissa);
}

}  // namespace gpsum_test
