// The 80-bit extended real and the 32-bit single real as bit patterns.
//
// An extended real is laid out as the unit keeps it in memory: a 64-bit
// significand with an explicit integer bit, then a 16-bit field holding the
// sign (bit 15) and the biased exponent (bits 0-14).  The layout is described
// here once; every other file builds and reads values through these helpers.
#pragma once

#include <bit>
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

inline constexpr std::uint32_t single_sign_bit = 0x80000000u;
inline constexpr std::uint32_t single_exponent_mask = 0x7F800000u;
inline constexpr std::uint32_t single_fraction_mask = 0x007FFFFFu;

constexpr extended ext_from_bits(std::uint16_t field, std::uint64_t mantissa) {
    return extended{mantissa, field};
}

// Exact small constants the conversions use.
inline constexpr extended ext_one = ext_from_bits(0x3FFF, ext_integer_bit);
inline constexpr extended ext_ten = ext_from_bits(0x4002, 0xA000000000000000u);

constexpr std::uint16_t ext_field(extended x) { return x.field; }
constexpr std::uint64_t ext_mantissa(extended x) { return x.mantissa; }
constexpr int ext_biased_exponent(extended x) { return x.field & ext_exponent_mask; }
constexpr bool ext_sign(extended x) { return (x.field & ext_sign_bit) != 0; }

constexpr bool operator==(extended a, extended b) {
    return a.field == b.field && a.mantissa == b.mantissa;
}

constexpr single single_from_bits(std::uint32_t bits) { return single{bits}; }
inline single single_from_float(float f) { return single{std::bit_cast<std::uint32_t>(f)}; }
constexpr bool operator==(single a, single b) { return a.bits == b.bits; }

}  // namespace gpsum
