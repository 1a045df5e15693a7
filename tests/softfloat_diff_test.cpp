// The software arithmetic against the x87 unit, bit for bit: every result
// and every exception flag raised, over operands drawn to hit the hard
// places.  Both run with all exceptions masked, so each delivers its
// default result and only sets flags.
#include "platform/extended_bits.h"
#include "platform/soft/soft_fpu.h"
#include "platform/x87/extended_x87.h"
#include "ext_testing.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace gpsum_test {
namespace {

using gpsum::extended;
using gpsum::single;

// All masked, 64-bit precision, to nearest, affine.
constexpr std::uint16_t masked_control = 0x137F;
constexpr std::uint16_t flags = 0x3F;
constexpr int draws_per_operation = 1'000'000;

void x87_load(std::uint16_t control) { __asm__ volatile("fninit\n\tfldcw %0" : : "m"(control) : "memory"); }
void x87_clear() { __asm__ volatile("fnclex" ::: "memory"); }
std::uint16_t x87_flags() {
    std::uint16_t status;
    __asm__ volatile("fnstsw %0" : "=m"(status) : : "memory");
    return status & flags;
}

void soft_clear() { gpsum::soft::status = 0; }
std::uint16_t soft_flags() { return gpsum::soft::status & flags; }

class differential : public testing::Test {
protected:
    void SetUp() override {
        x87_load(masked_control);
        gpsum::soft::control = masked_control;
        gpsum::soft::classifier = nullptr;
        gpsum::soft::stop = nullptr;
    }
    void TearDown() override { x87_load(0x037F); }
};

// Operands: special encodings, values at the edges of the range, random
// values and significands made of long runs of ones and zeros (ties and
// carries), and second operands derived from the first.
class operand_source {
public:
    explicit operand_source(std::uint64_t seed) : rng_(seed) {}

    std::uint64_t bits64() { return rng_(); }
    std::uint32_t below(std::uint32_t n) { return static_cast<std::uint32_t>(rng_() % n); }
    bool coin() { return (rng_() & 1) != 0; }

    std::uint64_t significand() {
        switch (below(6)) {
        case 0: return bits64();
        case 1: return ~std::uint64_t{0} << below(64);  // ones then zeros
        case 2: return (std::uint64_t{1} << below(64)) | (std::uint64_t{1} << 63);
        case 3: return (~std::uint64_t{0} >> below(64)) | (std::uint64_t{1} << 63);  // carries
        case 4: {
            std::uint64_t v = (bits64() >> below(64)) << below(64);
            return v;
        }
        default: return (bits64() & ~((std::uint64_t{1} << below(40)) - 1)) ^ (std::uint64_t{1} << below(64));
        }
    }

    std::uint16_t exponent_field() {
        switch (below(5)) {
        case 0: return static_cast<std::uint16_t>(below(0x7FFF));
        case 1: return static_cast<std::uint16_t>(below(70));                 // denormal range and just above
        case 2: return static_cast<std::uint16_t>(0x7FFE - below(70));        // near overflow
        case 3: return static_cast<std::uint16_t>(0x3FFF - 80 + below(160));  // ordinary magnitudes
        default: return static_cast<std::uint16_t>(0x3F60 + below(0x140));    // the single range's edges
        }
    }

    extended special() {
        // clang-format off
        static const extended table[] = {
            bits(0x0000, 0),                   bits(0x8000, 0),
            bits(0x7FFF, 0x8000000000000000),  bits(0xFFFF, 0x8000000000000000),
            bits(0x7FFF, 0xC000000000000000),  bits(0xFFFF, 0xC000000000000001),
            bits(0x7FFF, 0xA000000000000000),  bits(0x7FFF, 0x8000000000000001),
            bits(0x0000, 1),                   bits(0x8000, 0x7FFFFFFFFFFFFFFF),
            bits(0x0001, 0x8000000000000000),  bits(0x7FFE, 0xFFFFFFFFFFFFFFFF),
            bits(0x3FFF, 0x8000000000000000),  bits(0xBFFF, 0x8000000000000000),
            bits(0x0000, 0x8000000000000000),  bits(0x4000, 0x4000000000000000),
            bits(0x7FFF, 0x0000000000000001),  bits(0x407E, 0xFFFFFF8000000000),
            bits(0x407E, 0xFFFFFF7FFFFFFFFF),  bits(0x3F69, 0x8000000000000000),
        };
        // clang-format on
        return table[below(sizeof table / sizeof table[0])];
    }

    extended value() {
        if (below(16) == 0) return special();
        std::uint16_t field = exponent_field();
        std::uint64_t sig = significand();
        // Canonical encodings: the integer bit follows the exponent field.
        if (field == 0) sig &= ~(std::uint64_t{1} << 63);
        else sig |= std::uint64_t{1} << 63;
        if (coin()) field |= 0x8000;
        return bits(field, sig);
    }

    // A second operand tied to the first: equal or neighbouring magnitudes,
    // a small or a huge exponent gap, or an exponent that puts a product or
    // quotient at the edge of the range.
    extended partner(extended a, int target_sum_exponent) {
        std::uint16_t sign = coin() ? 0x8000 : 0;
        int ea = a.field & 0x7FFF;
        switch (below(8)) {
        case 0: return value();
        case 1: return bits(static_cast<std::uint16_t>((a.field & 0x7FFF) | sign), a.mantissa);
        case 2: return bits(static_cast<std::uint16_t>((a.field & 0x7FFF) | sign), a.mantissa + 1 - 2 * coin());
        case 3: {
            int e = ea + static_cast<int>(below(140)) - 70;
            return with_exponent(e, sign);
        }
        case 4: {
            int e = coin() ? ea - static_cast<int>(below(0x7FFF)) : ea + static_cast<int>(below(0x7FFF));
            return with_exponent(e, sign);
        }
        default: {
            // Product near 2^16384 or 2^-16382 (mul), quotient likewise (div).
            int edge = coin() ? 0x3FFF + 0x4000 : 0x3FFF - 0x3FFE - static_cast<int>(below(66));
            int e = target_sum_exponent > 0 ? edge - ea + 0x3FFF : ea - edge + 0x3FFF;
            return with_exponent(e + static_cast<int>(below(5)) - 2, sign);
        }
        }
    }

private:
    extended with_exponent(int e, std::uint16_t sign) {
        std::uint64_t sig = significand();
        if (e <= 0) {
            e = 0;
            sig &= ~(std::uint64_t{1} << 63);
        } else {
            if (e > 0x7FFE) e = 0x7FFE;
            sig |= std::uint64_t{1} << 63;
        }
        return bits(static_cast<std::uint16_t>(e | sign), sig);
    }

    std::mt19937_64 rng_;
};

std::string describe(extended x) {
    char text[40];
    std::snprintf(text, sizeof text, "{0x%04X, 0x%016llX}", static_cast<unsigned>(x.field),
                  static_cast<unsigned long long>(x.mantissa));
    return text;
}

template <typename Result>
bool same(const Result& a, const Result& b) {
    return a == b;
}

// Compares one pair; false (and a failure) when the results or the flags
// differ.
template <typename Result, typename Hardware, typename Software>
bool same_on_pair(const char* name, extended a, extended b, Hardware hardware, Software software) {
    x87_clear();
    Result expected = hardware(a, b);
    std::uint16_t expected_flags = x87_flags();
    soft_clear();
    Result got = software(a, b);
    std::uint16_t got_flags = soft_flags();
    if (same(expected, got) && expected_flags == got_flags) return true;
    ADD_FAILURE() << name << " " << describe(a) << ", " << describe(b) << ": x87 " << testing::PrintToString(expected)
                  << " flags " << expected_flags << ", software " << testing::PrintToString(got) << " flags "
                  << got_flags;
    return false;
}

template <typename Result, typename Hardware, typename Software>
void compare_binary(const char* name, int pairing, Hardware hardware, Software software,
                    int draws = draws_per_operation) {
    operand_source source(0x9E3779B97F4A7C15u ^ std::hash<std::string>{}(name));
    int mismatches = 0;
    for (int i = 0; i < draws && mismatches < 10; ++i) {
        extended a = source.value();
        extended b = source.partner(a, pairing);
        if (!same_on_pair<Result>(name, a, b, hardware, software)) ++mismatches;
    }
}

// Directed pairs, where random draws are blind: operands whose exact
// product or quotient lies at and around a rounding boundary, so that
// rounding carries the result onto the smallest normal or past the largest
// finite value, or just fails to.  Significands s and t with s × t (or s / t)
// a hair either side of a power of two; exponents that put that power at the
// boundary.
std::vector<std::pair<extended, extended>> boundary_pairs(bool divide, std::uint64_t seed) {
    std::mt19937_64 rng(seed);
    std::vector<std::pair<extended, extended>> pairs;
    constexpr int smallest_normal = -16382;  // 2^-16382
    constexpr int beyond_largest = 16384;    // 2^16384
    for (int draw = 0; draw < 4000; ++draw) {
        std::uint64_t t = rng() | (std::uint64_t{1} << 63);
        if (draw % 4 == 0) t = ~std::uint64_t{0} - (rng() & 0xF);  // all ones and neighbours
        std::uint64_t s;
        if (divide) {
            s = t - (rng() & 3);  // s / t just below 1, or 1
        } else {
            // ceil(2^127 / t): s × t a hair above 2^127.
            __extension__ using u128 = unsigned __int128;
            u128 top = static_cast<u128>(1) << 127;
            s = static_cast<std::uint64_t>((top + t - 1) / t);
            if (s < (std::uint64_t{1} << 63)) s = std::uint64_t{1} << 63;
        }
        auto offset = static_cast<std::int64_t>(rng() % 5) - 2;
        s = static_cast<std::uint64_t>(static_cast<std::int64_t>(s) + offset) | (std::uint64_t{1} << 63);
        int boundary = (draw & 1) != 0 ? smallest_normal : beyond_largest;
        // Values s·2^(ea-16383-63) and t·2^(eb-16383-63).  A product near
        // 2^127 · 2^(ea+eb-32892) = 2^(ea+eb-32765); a quotient near 2^(ea-eb).
        int ea, eb;
        if (divide) {
            ea = boundary > 0 ? 16385 + static_cast<int>(rng() % 16380) : 1 + static_cast<int>(rng() % 16383);
            eb = ea - boundary;
        } else {
            int sum = boundary + 32765;
            int low = sum - 32766 > 1 ? sum - 32766 : 1;
            int high = sum - 1 < 32766 ? sum - 1 : 32766;
            ea = low + static_cast<int>(rng() % static_cast<std::uint64_t>(high - low + 1));
            eb = sum - ea;
        }
        if (ea < 1 || ea > 32766 || eb < 1 || eb > 32766) continue;
        auto sign_a = static_cast<std::uint16_t>((rng() & 1) != 0 ? 0x8000 : 0);
        auto sign_b = static_cast<std::uint16_t>((rng() & 1) != 0 ? 0x8000 : 0);
        pairs.emplace_back(bits(static_cast<std::uint16_t>(ea | sign_a), s),
                           bits(static_cast<std::uint16_t>(eb | sign_b), t));
    }
    // Sums at the largest finite value: the largest plus half an ulp and
    // its neighbours.
    for (std::uint64_t k = 0; k < 64; ++k) {
        std::uint64_t half_ulp_sig = (std::uint64_t{1} << 63) + (k - 32);
        pairs.emplace_back(bits(0x7FFE, ~std::uint64_t{0}), bits(0x7FFE - 64, half_ulp_sig));
        pairs.emplace_back(bits(0x7FFE, ~std::uint64_t{0} - 1), bits(0x7FFE - 64, half_ulp_sig));
    }
    return pairs;
}

template <typename Hardware, typename Software>
void compare_directed(const char* name, bool divide, Hardware hardware, Software software) {
    int mismatches = 0;
    for (const auto& [a, b] : boundary_pairs(divide, std::hash<std::string>{}(name)))
        if (!same_on_pair<extended>(name, a, b, hardware, software) && ++mismatches >= 10) return;
}

TEST_F(differential, directed_cases_at_the_range_boundaries) {
    compare_directed("mul", false, gpsum::ext_mul, gpsum::soft::mul);
    compare_directed("div", true, gpsum::ext_div, gpsum::soft::div);
    compare_directed("add", false, gpsum::ext_add, gpsum::soft::add);
    compare_directed("sub", false, gpsum::ext_sub, gpsum::soft::sub);
    // The example that random draws missed: rounding carries the product
    // onto the smallest normal, which is no underflow.
    EXPECT_TRUE(same_on_pair<extended>("mul", bits(0x3FFE, 0xFFFFFFFFFFFFFFFE), bits(0x0001, 0x8000000000000001),
                                       gpsum::ext_mul, gpsum::soft::mul));
}

// The four operations under the other precision controls, 53 and 24 bits
// (the only operations the field changes), with the directed cases: the
// rounding point moves, and with it every tie, carry and boundary.
class reduced_precision : public testing::TestWithParam<std::uint16_t> {
protected:
    void SetUp() override {
        x87_load(GetParam());
        gpsum::soft::control = GetParam();
        gpsum::soft::classifier = nullptr;
        gpsum::soft::stop = nullptr;
    }
    void TearDown() override { x87_load(0x037F); }
};

TEST_P(reduced_precision, four_operations) {
    constexpr int draws = draws_per_operation / 2;
    compare_binary<extended>("add", 0, gpsum::ext_add, gpsum::soft::add, draws);
    compare_binary<extended>("sub", 0, gpsum::ext_sub, gpsum::soft::sub, draws);
    compare_binary<extended>("mul", 1, gpsum::ext_mul, gpsum::soft::mul, draws);
    compare_binary<extended>("div", -1, gpsum::ext_div, gpsum::soft::div, draws);
}

TEST_P(reduced_precision, directed_cases_at_the_range_boundaries) {
    compare_directed("mul", false, gpsum::ext_mul, gpsum::soft::mul);
    compare_directed("div", true, gpsum::ext_div, gpsum::soft::div);
    compare_directed("add", false, gpsum::ext_add, gpsum::soft::add);
    compare_directed("sub", false, gpsum::ext_sub, gpsum::soft::sub);
}

// Masked as above; precision control 10 (53 bits) and 00 (24 bits).
INSTANTIATE_TEST_SUITE_P(precision, reduced_precision, testing::Values(std::uint16_t{0x127F}, std::uint16_t{0x107F}),
                         [](const testing::TestParamInfo<std::uint16_t>& p) {
                             return p.param == 0x127F ? std::string("bits_53") : std::string("bits_24");
                         });

TEST_F(differential, add) { compare_binary<extended>("add", 0, gpsum::ext_add, gpsum::soft::add); }
TEST_F(differential, subtract) { compare_binary<extended>("sub", 0, gpsum::ext_sub, gpsum::soft::sub); }
TEST_F(differential, multiply) { compare_binary<extended>("mul", 1, gpsum::ext_mul, gpsum::soft::mul); }
TEST_F(differential, divide) { compare_binary<extended>("div", -1, gpsum::ext_div, gpsum::soft::div); }
TEST_F(differential, compare) {
    compare_binary<gpsum::ext_order>("compare", 0, gpsum::ext_compare, gpsum::soft::compare);
}

// One operand of type Input, a result of type Result.
template <typename Input, typename Result, typename Hardware, typename Software>
void compare_unary(const char* name, Hardware hardware, Software software, Input (*draw)(operand_source&)) {
    operand_source source(0xC2B2AE3D27D4EB4Fu ^ std::hash<std::string>{}(name));
    int mismatches = 0;
    for (int i = 0; i < draws_per_operation && mismatches < 10; ++i) {
        Input a = draw(source);
        x87_clear();
        Result expected = hardware(a);
        std::uint16_t expected_flags = x87_flags();
        soft_clear();
        Result got = software(a);
        std::uint16_t got_flags = soft_flags();
        if (!same(expected, got) || expected_flags != got_flags) {
            ++mismatches;
            ADD_FAILURE() << name << " " << testing::PrintToString(a) << ": x87 " << testing::PrintToString(expected)
                          << " flags " << expected_flags << ", software " << testing::PrintToString(got) << " flags "
                          << got_flags;
        }
    }
}

extended any_value(operand_source& s) { return s.value(); }

// Magnitudes around the 16-bit range and small mantissas with fractions.
extended near_integer_range(operand_source& s) {
    if (s.below(4) == 0) return s.value();
    auto field = static_cast<std::uint16_t>(0x3FFF - 3 + s.below(20));
    if (s.coin()) field |= 0x8000;
    return bits(field, s.significand() | (std::uint64_t{1} << 63));
}

TEST_F(differential, store_to_single) {
    compare_unary<extended, single>("to_single", gpsum::ext_to_single, gpsum::soft::to_single, any_value);
}
// Stores at the single range's boundaries: the 24-bit rounding point of
// significands of all ones, at the largest single, the smallest normal
// single and through the single denormal range.
TEST_F(differential, store_to_single_at_the_boundaries) {
    std::vector<extended> values;
    for (int field : {0x3FFF + 127, 0x3FFF + 128, 0x3FFF - 127, 0x3FFF - 126, 0x3FFF - 140, 0x3FFF - 149, 0x3FFF - 150,
                      0x3FFF - 151}) {
        for (int kept_bits : {24, 23, 10, 1}) {
            std::uint64_t ones = ~std::uint64_t{0} << (64 - kept_bits);
            std::uint64_t half = std::uint64_t{1} << (63 - kept_bits);
            for (std::int64_t d = -2; d <= 2; ++d) {
                std::uint64_t sig = (ones + half + static_cast<std::uint64_t>(d)) | (std::uint64_t{1} << 63);
                values.push_back(bits(static_cast<std::uint16_t>(field), sig));
                values.push_back(bits(static_cast<std::uint16_t>(field | 0x8000), sig));
            }
        }
    }
    int mismatches = 0;
    for (const extended& v : values) {
        x87_clear();
        single expected = gpsum::ext_to_single(v);
        std::uint16_t expected_flags = x87_flags();
        soft_clear();
        single got = gpsum::soft::to_single(v);
        std::uint16_t got_flags = soft_flags();
        if (!(expected == got) || expected_flags != got_flags) {
            ADD_FAILURE() << "to_single " << describe(v) << ": x87 " << testing::PrintToString(expected) << " flags "
                          << expected_flags << ", software " << testing::PrintToString(got) << " flags " << got_flags;
            if (++mismatches >= 10) return;
        }
    }
}

TEST_F(differential, truncate_to_i16) {
    compare_unary<extended, std::int16_t>("trunc_i16", gpsum::ext_trunc_i16, gpsum::soft::trunc_i16,
                                          near_integer_range);
}
TEST_F(differential, negate) { compare_unary<extended, extended>("neg", gpsum::ext_neg, gpsum::soft::neg, any_value); }

single any_single(operand_source& s) {
    auto b = static_cast<std::uint32_t>(s.bits64());
    switch (s.below(4)) {
    case 0: b &= 0x807FFFFFu; break;  // zeros and denormals
    case 1: b |= 0x7F800000u; break;  // infinities and NaNs
    default: break;
    }
    if (s.below(8) == 0) b &= 0xFF800000u;
    return gpsum::single_from_bits(b);
}

double any_double(operand_source& s) {
    std::uint64_t b = s.bits64();
    switch (s.below(4)) {
    case 0: b &= 0x800FFFFFFFFFFFFFu; break;
    case 1: b |= 0x7FF0000000000000u; break;
    default: break;
    }
    if (s.below(8) == 0) b &= 0xFFF0000000000000u;
    return std::bit_cast<double>(b);
}

std::int32_t any_i32(operand_source& s) {
    auto v = static_cast<std::int32_t>(static_cast<std::uint32_t>(s.bits64()));
    return s.coin() ? v : v >> s.below(32);
}

TEST_F(differential, widen_single) {
    compare_unary<single, extended>("from_single", gpsum::ext_from_single, gpsum::soft::from_single, any_single);
}
TEST_F(differential, widen_double) {
    compare_unary<double, extended>("from_double", gpsum::ext_from_double, gpsum::soft::from_double, any_double);
}
TEST_F(differential, widen_i32) {
    compare_unary<std::int32_t, extended>("from_i32", gpsum::ext_from_i32, gpsum::soft::from_i32, any_i32);
}

TEST_F(differential, widen_every_i16) {
    for (int v = -32768; v <= 32767; ++v) {
        auto i = static_cast<std::int16_t>(v);
        ASSERT_EQ(gpsum::ext_from_i16(i), gpsum::soft::from_i16(i)) << v;
    }
}

}  // namespace
}  // namespace gpsum_test
