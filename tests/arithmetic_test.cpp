// The extended type's operations on known operands: operand order, the
// rounding of each step, comparisons and conversions.
#include "platform/extended.h"
#include "platform/fpu.h"
#include "ext_testing.h"

#include <gtest/gtest.h>

namespace gpsum_test {
namespace {

using gpsum::extended;
using gpsum::single;

const extended one = bits(0x3FFF, 0x8000000000000000);
const extended two = bits(0x4000, 0x8000000000000000);
const extended three = bits(0x4000, 0xC000000000000000);
const extended five = bits(0x4001, 0xA000000000000000);

TEST(arithmetic, operand_order) {
    EXPECT_EQ(gpsum::ext_sub(five, three), two);
    EXPECT_EQ(gpsum::ext_sub(three, five), bits(0xC000, 0x8000000000000000));
    EXPECT_EQ(gpsum::ext_div(one, three), bits(0x3FFD, 0xAAAAAAAAAAAAAAAB));
    EXPECT_EQ(gpsum::ext_div(three, two), bits(0x3FFF, 0xC000000000000000));
    EXPECT_EQ(gpsum::ext_add(two, three), five);
    EXPECT_EQ(gpsum::ext_mul(two, three), bits(0x4001, 0xC000000000000000));
    EXPECT_EQ(gpsum::ext_neg(bits(0x0000, 0)), bits(0x8000, 0));
}

TEST(arithmetic, each_operation_rounds_to_64_bits_ties_to_even) {
    // 1 + 2^-64 is a tie between 1 and its successor: it goes to the even 1.
    EXPECT_EQ(gpsum::ext_add(one, bits(0x3FBF, 0x8000000000000000)), one);
    // (1 + 2^-63) + 2^-64 ties the other way, up to the even 1 + 2^-62.
    EXPECT_EQ(gpsum::ext_add(bits(0x3FFF, 0x8000000000000001), bits(0x3FBF, 0x8000000000000000)),
              bits(0x3FFF, 0x8000000000000002));
}

TEST(arithmetic, comparisons) {
    EXPECT_EQ(gpsum::ext_compare(two, three), gpsum::ext_order::less);
    EXPECT_EQ(gpsum::ext_compare(three, two), gpsum::ext_order::greater);
    EXPECT_EQ(gpsum::ext_compare(bits(0x8000, 0), bits(0x0000, 0)), gpsum::ext_order::equal);
    EXPECT_TRUE(gpsum::ext_less(bits(0xC000, 0x8000000000000000), bits(0x0000, 1)));
}

TEST(arithmetic, conversions) {
    EXPECT_EQ(gpsum::ext_from_i16(-32768), bits(0xC00E, 0x8000000000000000));
    EXPECT_EQ(gpsum::ext_from_i32(999999), bits(0x4012, 0xF423F00000000000));
    EXPECT_EQ(gpsum::ext_from_single(gpsum::single_from_bits(0x3F800000)), one);
    EXPECT_EQ(gpsum::ext_from_single(gpsum::single_from_bits(0x00000001)), bits(0x3F6A, 0x8000000000000000));
    EXPECT_EQ(gpsum::ext_from_double(0.1), bits(0x3FFB, 0xCCCCCCCCCCCCD000));
    EXPECT_EQ(gpsum::ext_trunc_i16(bits(0x4001, 0xFFFFFFFFFFFFFFFF)), 7);  // 7.99...
    EXPECT_EQ(gpsum::ext_trunc_i16(bits(0xC000, 0xE000000000000000)), -3);
}

TEST(arithmetic, storing_into_a_single_rounds_to_24_bits) {
    // 1 + 2^-24 is a tie: to the even 1.  A hair above it goes up.
    EXPECT_EQ(gpsum::ext_to_single(bits(0x3FFF, 0x8000008000000000)).bits, 0x3F800000u);
    EXPECT_EQ(gpsum::ext_to_single(bits(0x3FFF, 0x8000008000000001)).bits, 0x3F800001u);
    // Between the largest single and 2^128 - 2^103 the store gives the largest.
    EXPECT_EQ(gpsum::ext_to_single(bits(0x407E, 0xFFFFFF7FFFFFFFFF)).bits, 0x7F7FFFFFu);
    // Below the normal range: gradual underflow to a denormal single.
    EXPECT_EQ(gpsum::ext_to_single(bits(0x3F6A, 0x8000000000000000)).bits, 0x00000001u);
    EXPECT_EQ(gpsum::ext_to_single(bits(0x3F69, 0x8000000000000000)).bits, 0x00000000u);
}

}  // namespace
}  // namespace gpsum_test

namespace gpsum_test {
namespace {

// The comparison decided on the bits against the unit's, over every pair of
// a set of values with zeros of both signs, neighbours, both signs, the
// ends of the range, denormals and infinities (which go to the unit).
TEST(arithmetic, comparison_of_plain_values_on_their_bits) {
    // clang-format off
    const gpsum::extended values[] = {
        bits(0x0000, 0), bits(0x8000, 0), bits(0x3FFF, 0x8000000000000000), bits(0xBFFF, 0x8000000000000000),
        bits(0x3FFF, 0x8000000000000001), bits(0x3FFE, 0xFFFFFFFFFFFFFFFF), bits(0x4012, 0xF423F00000000000),
        bits(0xC012, 0xF423F00000000000), bits(0x0001, 0x8000000000000000), bits(0x8001, 0x8000000000000000),
        bits(0x7FFE, 0xFFFFFFFFFFFFFFFF), bits(0xFFFE, 0xFFFFFFFFFFFFFFFF), bits(0x0000, 0x0000000663278E62),
        bits(0x8000, 0x0000000000000001), bits(0x7FFF, 0x8000000000000000), bits(0xFFFF, 0x8000000000000000),
        bits(0x4000, 0xC000000000000000), bits(0x4000, 0x8000000000000000), bits(0x3FFF, 0xC000000000000000),
    };
    // clang-format on
    for (const auto& a : values) {
        for (const auto& b : values) {
            EXPECT_EQ(gpsum::ext_less_plain(a, b), gpsum::ext_less(a, b))
                << testing::PrintToString(a) << " < " << testing::PrintToString(b);
        }
    }
}

}  // namespace
}  // namespace gpsum_test
