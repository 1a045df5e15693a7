// The 80-bit extended real and the 32-bit single real as bit patterns.
//
// An extended real is laid out as the unit keeps it in memory: a 64-bit
// significand with an explicit integer bit, then a 16-bit field holding the
// sign (bit 15) and the biased exponent (bits 0-14).  The layout is described
// here once; every other file builds and reads values through these helpers.
#pragma once

#include "platform/bit_pattern.h"

#include <cstddef>
#include <cstdint>

namespace gpsum {

struct extended {
    std::uint64_t mantissa;  // first in memory, as the unit stores it
    std::uint16_t field;     // sign and biased exponent
};
// The x87 loads and stores ten bytes at the address of a value: the
// mantissa's eight, then the field's two, with nothing in between.
static_assert(sizeof(std::uint64_t) == 8 && sizeof(std::uint16_t) == 2);
static_assert(offsetof(extended, mantissa) == 0 && offsetof(extended, field) == 8);
static_assert(sizeof(extended) >= 10);

struct single {
    std::uint32_t bits;
};

// The outcome of an ordered comparison.
enum class ext_order { less, equal, greater, unordered };

inline constexpr std::uint16_t ext_sign_bit = 0x8000;
inline constexpr std::uint16_t ext_exponent_mask = 0x7FFF;
inline constexpr int ext_bias = 16383;
inline constexpr std::uint64_t ext_integer_bit = 0x8000000000000000u;

// The summary and busy bits of the status word, which report pending
// exceptions again when left set.
inline constexpr std::uint16_t status_summary_bits = 0x8080;
// The rounding-control field of the control word; all ones is truncation.
inline constexpr std::uint16_t control_rounding_bits = 0x0C00;

// A single real is laid out as the sign (bit 31), the biased exponent field
// (bits 23-30) and a 23-bit fraction whose integer bit is implied: 1 in a
// normal field, 0 in the zero field of the denormals.  A finite single is
// N 2^(field - bias - 23), N the fraction with, in a normal field, 2^23
// added; the zero field counts as field 1 there.
inline constexpr int single_fraction_bits = 23;
inline constexpr int single_precision = single_fraction_bits + 1;  // significant bits of a normal
inline constexpr int single_bias = 127;
inline constexpr std::uint32_t single_field_all_ones = 0xFF;  // infinities and NaNs
inline constexpr std::uint32_t single_largest_finite_field = single_field_all_ones - 1;
// The smallest normal is 2^emin; every finite single is below 2^(emax + 1).
inline constexpr int single_emin = 1 - single_bias;                                              // -126
inline constexpr int single_emax = static_cast<int>(single_largest_finite_field) - single_bias;  // 127
// The weight of a denormal's lowest bit, the ulp of the smallest binade
// too: 2^(emin - 23) = 2^-149.
inline constexpr int single_denormal_ulp_exponent = single_emin - single_fraction_bits;

inline constexpr std::uint32_t single_sign_bit = 0x80000000u;
inline constexpr std::uint32_t single_exponent_mask = single_field_all_ones << single_fraction_bits;
inline constexpr std::uint32_t single_fraction_mask = (std::uint32_t{1} << single_fraction_bits) - 1;
static_assert(single_exponent_mask == 0x7F800000u && single_fraction_mask == 0x007FFFFFu);
static_assert(single_emax == 127 && single_denormal_ulp_exponent == -149);

constexpr extended ext_from_bits(std::uint16_t field, std::uint64_t mantissa) { return extended{mantissa, field}; }

// Exact small constants the conversions use.
inline constexpr extended ext_one = ext_from_bits(0x3FFF, ext_integer_bit);
inline constexpr extended ext_ten = ext_from_bits(0x4002, 0xA000000000000000u);

constexpr std::uint16_t ext_field(extended x) { return x.field; }
constexpr std::uint64_t ext_mantissa(extended x) { return x.mantissa; }
constexpr int ext_biased_exponent(extended x) { return x.field & ext_exponent_mask; }
constexpr bool ext_sign(extended x) { return (x.field & ext_sign_bit) != 0; }

constexpr bool operator==(extended a, extended b) { return a.field == b.field && a.mantissa == b.mantissa; }

constexpr single single_from_bits(std::uint32_t bits) { return single{bits}; }
inline single single_from_float(float f) { return single{bit_pattern<std::uint32_t>(f)}; }
constexpr bool operator==(single a, single b) { return a.bits == b.bits; }
constexpr std::uint32_t single_biased_exponent(single x) {
    return (x.bits >> single_fraction_bits) & single_field_all_ones;
}

}  // namespace gpsum
