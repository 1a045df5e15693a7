// The power loops' shortcuts against the literal loop, bit for bit: for
// each ratio the literal loop runs once up to the largest count and its
// power is compared at every count drawn.  Both run with all exceptions
// masked, so an overflowing store shows as an infinity at the same step.
#include "platform/extended.h"
#include "platform/fpu.h"
#include "progression/fp_environment.h"
#include "progression/power_loop.h"
#include "support/power_step_taken.h"
#include "ext_testing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

namespace gpsum_test {
namespace {

using gpsum::extended;
using gpsum::single;

constexpr std::uint32_t infinity_bits = 0x7F800000u;

class power_loop : public testing::Test {
protected:
    void SetUp() override { gpsum::fpu_set_control(0x137F); }
    void TearDown() override {
        gpsum::fpu_clear_flags();
        gpsum::fpu_set_control(gpsum::run_control_word());
    }
};

const single one_single = gpsum::single_from_bits(0x3F800000u);

single literal_step(single power, extended q) {
    return gpsum::ext_to_single(gpsum::ext_mul(gpsum::ext_from_single(power), q));
}

// Compares power_after with the literal loop at every count (sorted).
void check_ratio(extended q, std::vector<std::uint64_t> counts) {
    std::sort(counts.begin(), counts.end());
    single literal = one_single;
    std::uint64_t done = 0;
    for (std::uint64_t count : counts) {
        // Past an infinity or a fixed magnitude only the sign can change.
        while (done < count) {
            single next = literal_step(literal, q);
            ++done;
            bool fixed = (next.bits & 0x7FFFFFFFu) == (literal.bits & 0x7FFFFFFFu);
            literal = next;
            if (fixed) {
                if (gpsum::ext_sign(q) && ((count - done) & 1) != 0) literal.bits ^= 0x80000000u;
                done = count;
            }
        }
        single fast = gpsum::power_after(one_single, q, gpsum::loop_count{count, false});
        ASSERT_EQ(fast, literal) << "q " << testing::PrintToString(q) << " count " << count;
    }
}

// The step at which the literal loop first stores an infinity, or 0.
std::uint64_t overflow_step(extended q, std::uint64_t limit) {
    single power = one_single;
    for (std::uint64_t step = 1; step <= limit; ++step) {
        single next = literal_step(power, q);
        if ((next.bits & 0x7FFFFFFFu) == infinity_bits) return step;
        if ((next.bits & 0x7FFFFFFFu) == (power.bits & 0x7FFFFFFFu)) return 0;
        power = next;
    }
    return 0;
}

extended ratio_near_one(std::mt19937_64& rng) {
    // |q| = 1 ± 2^-k × (1 + f), k from 8 to 30.
    int k = 8 + static_cast<int>(rng() % 23);
    std::uint64_t mantissa = rng() | 0x8000000000000000u;
    extended delta = bits(static_cast<std::uint16_t>(16383 - k), mantissa);
    extended one = gpsum::ext_from_i16(1);
    extended q = (rng() & 1) ? gpsum::ext_add(one, delta) : gpsum::ext_sub(one, delta);
    return (rng() % 4 == 0) ? gpsum::ext_neg(q) : q;
}

TEST_F(power_loop, matches_the_literal_loop_near_ratio_one) {
    std::mt19937_64 rng(20261222);
    // 10^5 pairs; the literal loop runs once per ratio.
    constexpr int ratios = 40;
    constexpr int counts_per_ratio = 2500;
    std::uniform_real_distribution<double> log_count(0.0, 7.0);
    for (int r = 0; r < ratios; ++r) {
        extended q = ratio_near_one(rng);
        std::vector<std::uint64_t> counts;
        for (int c = 0; c < counts_per_ratio; ++c)
            counts.push_back(static_cast<std::uint64_t>(std::pow(10.0, log_count(rng))));
        check_ratio(q, counts);
    }
}

TEST_F(power_loop, matches_the_literal_loop_at_ties_crossings_and_edges) {
    const extended one = gpsum::ext_from_i16(1);
    auto near_one = [&](int k, bool above) {
        extended delta = bits(static_cast<std::uint16_t>(16383 - k), 0x8000000000000000u);
        return above ? gpsum::ext_add(one, delta) : gpsum::ext_sub(one, delta);
    };
    std::vector<extended> ratios = {
        near_one(24, true),
        near_one(24, false),
        near_one(23, true),
        near_one(23, false),
        near_one(25, true),
        near_one(25, false),
        near_one(22, true),
        near_one(22, false),
        gpsum::ext_neg(near_one(24, true)),
        gpsum::ext_neg(near_one(23, false)),
        bits(0x3FFF, 0x8000018000000000),  // 1 + 3 × 2^-25: ties in every binade
        bits(0x3FFE, 0xFFFFFF4000000000),  // 1 - 3 × 2^-26
        bits(0x3FFF, 0xC000000000000000),  // 1.5
        bits(0x3FFE, 0x8000000000000001),  // just above 1/2: sinks through the denormals
        bits(0x4000, 0x8000000000000000),  // 2
        bits(0x3FFE, 0x8000000000000000),  // 1/2
        bits(0xBFFF, 0x8000000000000000),  // -1
        bits(0x0000, 0),                   // 0
        bits(0x8000, 0),                   // -0
    };
    std::vector<std::uint64_t> counts;
    for (std::uint64_t c = 1; c < 10'000'000; c = c * 3 + 1) counts.push_back(c);
    for (std::uint64_t c = 0; c < 300; ++c) counts.push_back(c);
    for (const extended& q : ratios) {
        SCOPED_TRACE(testing::PrintToString(q));
        check_ratio(q, counts);
    }
}

TEST_F(power_loop, overflows_at_the_same_step) {
    std::mt19937_64 rng(7);
    int checked = 0;
    for (int r = 0; r < 400 && checked < 30; ++r) {
        extended q = ratio_near_one(rng);
        std::uint64_t step = overflow_step(q, 1'000'000);
        if (step == 0) continue;
        ++checked;
        SCOPED_TRACE(testing::PrintToString(q));
        single before = gpsum::power_after(one_single, q, gpsum::loop_count{step - 1, false});
        single at = gpsum::power_after(one_single, q, gpsum::loop_count{step, false});
        EXPECT_NE(before.bits & 0x7FFFFFFFu, infinity_bits);
        EXPECT_EQ(at.bits & 0x7FFFFFFFu, infinity_bits);
    }
    EXPECT_GT(checked, 20);
}

// Up to 2 × 10^9 literal steps for the ratios that move longest: one ulp
// or so a step from 1 up to overflow, or down to the denormal fixed point.
TEST_F(power_loop, slow_worst_case_ratios_to_two_billion_steps) {
    const extended one = gpsum::ext_from_i16(1);
    const extended ulp = bits(16383 - 23, 0x8000000000000000u);
    // clang-format off
    const extended worst[] = {
        gpsum::ext_add(one, ulp),
        gpsum::ext_sub(one, ulp),
        gpsum::ext_neg(gpsum::ext_sub(one, bits(16383 - 24, 0xC000000000000000u))),
        bits(0x3FFF, 0x80000035AFE53531),  // 1.0000001
    };
    // clang-format on
    std::vector<std::uint64_t> counts;
    for (std::uint64_t c = 1'000'000; c <= 2'000'000'000; c = c * 5 / 4 + 7) counts.push_back(c);
    for (const extended& q : worst) {
        SCOPED_TRACE(testing::PrintToString(q));
        check_ratio(q, counts);
    }
}

// The step in integers against the unit's, over whole sequences: ratios
// near 1 above and below, ordinary and extreme ratios, down through the
// single denormal range and up to overflow, from several starting powers.
TEST_F(power_loop, the_integer_step_is_the_units_step) {
    std::mt19937_64 rng(77);
    std::vector<extended> ratios;
    for (int i = 0; i < 300; ++i) {
        std::uint64_t mantissa = rng() | (std::uint64_t{1} << 63);
        auto field = static_cast<std::uint16_t>(0x3FFF - 40 + static_cast<int>(rng() % 80));
        if (i % 3 == 0) field = static_cast<std::uint16_t>(0x3FFE + rng() % 2);  // within a factor 2 of 1
        ratios.push_back(bits(field, mantissa));
    }
    for (std::uint64_t m : {0x8000000000000000u, 0x8000000000000001u, 0xFFFFFFFFFFFFFFFFu, 0xC000000000000000u,
                            0x8000008000000000u, 0xFFFFFF7FFFFFFFFFu})
        for (int f : {0x3FFE, 0x3FFF, 0x3F00, 0x4080, 0x0001}) ratios.push_back(bits(static_cast<std::uint16_t>(f), m));
    const std::uint32_t starts[] = {0x3F800000u, 0x00000001u, 0x007FFFFFu, 0x00800000u, 0x7F7FFFFFu, 0x4B7FFFFFu};
    int mismatches = 0;
    for (const extended& q : ratios) {
        for (std::uint32_t start : starts) {
            std::uint32_t m = start;
            for (int k = 0; k < 400 && m != 0 && m < infinity_bits; ++k) {
                single literal = literal_step(gpsum::single_from_bits(m), q);
                single taken = gpsum::magnitude_step_as_taken(gpsum::single_from_bits(m), q);
                if (!(literal == taken)) {
                    ADD_FAILURE() << "q " << testing::PrintToString(q) << " m " << m << ": unit "
                                  << testing::PrintToString(literal) << ", taken " << testing::PrintToString(taken);
                    if (++mismatches >= 10) return;
                    break;
                }
                if (literal.bits == m) break;
                m = literal.bits;
            }
        }
    }
}

// Steps whose product N sq has its low bits at or near the half of the
// single's ulp, where rounding once and the unit's two roundings (to 64
// bits, then to single) can part: q is solved for from N so that the low
// s bits of N sq are 2^(s-1) + delta exactly.
TEST_F(power_loop, steps_at_and_near_the_double_rounding_ties) {
    std::mt19937_64 rng(20261223);
    const std::int64_t deltas[] = {0,
                                   1,
                                   -1,
                                   1 << 20,
                                   -(1 << 20),
                                   (1 << 22) - 1,
                                   -((1 << 22) - 1),
                                   1 << 22,
                                   -(1 << 22),
                                   (1 << 22) + 1,
                                   -((1 << 22) + 1),
                                   1 << 23,
                                   -(1 << 23),
                                   1 << 24};
    int checked = 0;
    for (int shift : {63, 64}) {
        const std::uint64_t low_mask = shift == 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << shift) - 1;
        for (std::int64_t delta : deltas) {
            for (int i = 0; i < 60; ++i) {
                // N odd, so invertible modulo 2^64; a normal single (its binade
                // drawn) or a denormal one.
                bool denormal = i % 4 == 0;
                std::uint32_t n = static_cast<std::uint32_t>(rng() % (1u << 23)) | 1u;
                if (!denormal) n |= 1u << 23;
                std::uint64_t inverse = n;
                for (int k = 0; k < 6; ++k) inverse *= 2 - n * inverse;
                std::uint64_t target = (std::uint64_t{1} << (shift - 1)) + static_cast<std::uint64_t>(delta);
                // N sq = target modulo 2^shift, with sq = 2^63 + x (q in (1, 2)) or
                // 2^64 - y (q in (1/2, 1)).
                std::uint64_t sq = shift == 63 ? (std::uint64_t{1} << 63) | ((target * inverse) & low_mask)
                                               : target * inverse;
                if ((sq >> 63) == 0) continue;
                extended q = bits(shift == 63 ? 0x3FFF : 0x3FFE, sq);
                std::uint32_t field = denormal ? 0 : 1 + static_cast<std::uint32_t>(rng() % 250);
                std::uint32_t m = denormal ? n : (field << 23) | (n & 0x7FFFFFu);
                single literal = literal_step(gpsum::single_from_bits(m), q);
                single taken = gpsum::magnitude_step_as_taken(gpsum::single_from_bits(m), q);
                ASSERT_EQ(taken, literal) << "q " << testing::PrintToString(q) << " m " << m << " delta " << delta;
                ++checked;
            }
        }
    }
    EXPECT_GT(checked, 1000);
}

TEST(loop_counts, are_the_integers_below_the_bound) {
    struct row {
        extended bound;
        std::uint64_t count;
        bool huge;
    };
    // clang-format off
    const row rows[] = {
        {bits(0x0000, 0), 0, false},
        {bits(0x8000, 0), 0, false},
        {bits(0xBFFF, 0x8000000000000000), 0, false},       // -1
        {bits(0x0000, 1), 1, false},                        // the smallest denormal
        {bits(0x3FFE, 0x8000000000000000), 1, false},       // 0.5
        {bits(0x3FFF, 0x8000000000000000), 1, false},       // 1
        {bits(0x4000, 0xA000000000000000), 3, false},       // 2.5
        {bits(0x400D, 0xFFFE000000000000), 32767, false},
        {bits(0x400E, 0x8000000000000000), 32768, false},
        {bits(0x403E, 0xFFFFFFFFFFFFFFFF), 0xFFFFFFFFFFFFFFFF, false},  // 2^64 - 1
        {bits(0x403E, 0x8000000000000001), 0x8000000000000001, false},
        {bits(0x403F, 0x8000000000000000), 0, true},        // 2^64
        {bits(0x7FFE, 0xFFFFFFFFFFFFFFFF), 0, true},
    };
    // clang-format on
    for (const auto& r : rows) {
        SCOPED_TRACE(testing::PrintToString(r.bound));
        gpsum::loop_count n = gpsum::iterations_below(r.bound);
        EXPECT_EQ(n.count, r.count);
        EXPECT_EQ(n.at_least_2_64, r.huge);
    }
}

}  // namespace
}  // namespace gpsum_test
