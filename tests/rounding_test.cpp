// The one integer rounding to nearest, ties to even, bit for bit: the tie
// rule on its own, then the shift at ties, below and above half, with a
// carry out of the bits kept, at shift 0 and at or beyond the type's width.
#include "platform/round_half_even.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>

namespace gpsum_test {
namespace {

using gpsum::half_even_rounds_up;
using gpsum::shift_right_half_even;

std::string hex(std::uint64_t v) {
    char text[24];
    std::snprintf(text, sizeof text, "0x%016llX", static_cast<unsigned long long>(v));
    return text;
}

TEST(round_half_even, the_tie_rule) {
    constexpr std::uint64_t top = std::uint64_t{1} << 63;
    struct row {
        std::uint64_t kept, dropped, half;
        bool up;
    };
    // clang-format off
    const row rows[] = {
        {2, 3, 4, false},          // below half
        {2, 5, 4, true},           // above half
        {2, 4, 4, false},          // a tie, kept even
        {3, 4, 4, true},           // a tie, kept odd
        {3, 0, 4, false},          // nothing set below
        {0, 0, 0, false},          // nothing cut off
        {1, 0, 0, false},          // nothing cut off, kept odd
        {1, top, top, true},       // a tie at the top bit
        {~std::uint64_t{0}, top - 1, top, false},
        {~std::uint64_t{0}, ~std::uint64_t{0}, top, true},
    };
    // clang-format on
    for (const row& r : rows) {
        SCOPED_TRACE("kept " + hex(r.kept) + " dropped " + hex(r.dropped) + " half " + hex(r.half));
        EXPECT_EQ(half_even_rounds_up(r.kept, r.dropped, r.half), r.up);
    }
}

TEST(round_half_even, shifts_of_64_bits) {
    constexpr std::uint64_t all = ~std::uint64_t{0};
    constexpr std::uint64_t top = std::uint64_t{1} << 63;
    struct row {
        std::uint64_t v;
        int n;
        std::uint64_t value;
        bool inexact;
    };
    // clang-format off
    const row rows[] = {
        {0xB, 0, 0xB, false},                        // shift 0
        {0xC, 2, 0x3, false},                        // exact
        {0x9, 2, 0x2, true},                         // below half
        {0xB, 2, 0x3, true},                         // above half
        {0xA, 2, 0x2, true},                         // tie to the even 2
        {0xE, 2, 0x4, true},                         // tie to the even 4
        {0x1, 1, 0x0, true},                         // tie to 0
        {0x3, 1, 0x2, true},                         // tie to 2
        {all, 1, top, true},                         // carry out of the 63 bits kept
        {all, 40, std::uint64_t{1} << 24, true},     // carry out of 24 bits: 2^24
        {0xFFFFFF7FFFFFFFFFu, 40, 0xFFFFFF, true},   // just below the tie that would carry
        {0xFFFFFF8000000000u, 40, 1u << 24, true},   // the tie, kept odd: up and out
        {0xFFFFFE8000000000u, 40, 0xFFFFFE, true},   // the tie, kept even
        {top, 63, 0x1, false},                       // exact at 63
        {top >> 1, 63, 0x0, true},                   // tie at 63 to the even 0
        {3 * (top >> 1), 63, 0x2, true},             // tie at 63 to the even 2
        {top, 64, 0x0, true},                        // width: the tie goes to 0
        {top + 1, 64, 0x1, true},                    // width: above half
        {top - 1, 64, 0x0, true},                    // width: below half
        {all, 64, 0x1, true},
        {0, 64, 0x0, false},
        {all, 65, 0x0, true},                        // beyond the width
        {all, 1000, 0x0, true},
        {0, 65, 0x0, false},
    };
    // clang-format on
    for (const row& r : rows) {
        SCOPED_TRACE(hex(r.v) + " >> " + std::to_string(r.n));
        auto shifted = shift_right_half_even(r.v, r.n);
        EXPECT_EQ(shifted.value, r.value);
        EXPECT_EQ(shifted.inexact, r.inexact);
    }
}

TEST(round_half_even, shifts_of_32_bits) {
    struct row {
        std::uint32_t v;
        int n;
        std::uint32_t value;
        bool inexact;
    };
    // clang-format off
    const row rows[] = {
        {0xFFFFFFFFu, 0, 0xFFFFFFFFu, false}, {0xFFFFFFFFu, 8, 0x01000000u, true},
        {0x80000000u, 32, 0, true},           {0x80000001u, 32, 1, true},
        {0xFFFFFFFFu, 33, 0, true},           {0x00000180u, 8, 0x2, true},
    };
    // clang-format on
    for (const row& r : rows) {
        SCOPED_TRACE(hex(r.v) + " >> " + std::to_string(r.n));
        auto shifted = shift_right_half_even(r.v, r.n);
        EXPECT_EQ(shifted.value, r.value);
        EXPECT_EQ(shifted.inexact, r.inexact);
    }
}

#if defined(__SIZEOF_INT128__)
TEST(round_half_even, shifts_of_128_bits) {
    __extension__ typedef unsigned __int128 u128;
    const u128 top = u128{1} << 127;
    struct row {
        u128 v;
        int n;
        u128 value;
        bool inexact;
    };
    // clang-format off
    const row rows[] = {
        {(u128{5} << 64) | (u128{1} << 63), 64, 6, true},        // tie, kept odd
        {(u128{4} << 64) | (u128{1} << 63), 64, 4, true},        // tie, kept even
        {(u128{4} << 64) | 1, 64, 4, true},                      // sticky bit alone
        {~u128{0}, 64, u128{1} << 64, true},                     // carry out of 64 bits
        {u128{7} << 64, 64, 7, false},
        {top, 128, 0, true},
        {top + 1, 128, 1, true},
        {~u128{0}, 129, 0, true},
        {0, 129, 0, false},
    };
    // clang-format on
    for (const row& r : rows) {
        SCOPED_TRACE(hex(static_cast<std::uint64_t>(r.v >> 64)) + hex(static_cast<std::uint64_t>(r.v)) + " >> " +
                     std::to_string(r.n));
        auto shifted = shift_right_half_even(r.v, r.n);
        EXPECT_EQ(static_cast<std::uint64_t>(shifted.value >> 64), static_cast<std::uint64_t>(r.value >> 64));
        EXPECT_EQ(static_cast<std::uint64_t>(shifted.value), static_cast<std::uint64_t>(r.value));
        EXPECT_EQ(shifted.inexact, r.inexact);
    }
}
#endif

// Every small v at every small shift against the definition by division:
// the quotient, up when twice the remainder passes the divisor, or equals
// it with the quotient odd.
TEST(round_half_even, small_values_by_division) {
    for (std::uint64_t v = 0; v < 1024; ++v) {
        for (int n = 0; n <= 12; ++n) {
            std::uint64_t divisor = std::uint64_t{1} << n;
            std::uint64_t quotient = v / divisor;
            std::uint64_t twice_remainder = 2 * (v % divisor);
            bool up = twice_remainder > divisor || (twice_remainder == divisor && quotient % 2 == 1);
            auto shifted = shift_right_half_even(v, n);
            ASSERT_EQ(shifted.value, quotient + (up ? 1u : 0u)) << v << " >> " << n;
            ASSERT_EQ(shifted.inexact, v % divisor != 0) << v << " >> " << n;
        }
    }
}

}  // namespace
}  // namespace gpsum_test
