// Internal to the software arithmetic: operands taken apart, and the one
// routine through which every result is rounded and packed.
#pragma once

#include "platform/round_half_even.h"
#include "platform/soft/soft_fpu.h"

#include <cstdint>

namespace gpsum::soft::internal {

// 128-bit integers are a GCC and Clang extension on 64-bit hosts.
__extension__ typedef unsigned __int128 u128;

// The default NaN of an invalid operation ("real indefinite").
inline constexpr extended default_nan = ext_from_bits(0xFFFF, 0xC000000000000000u);
inline constexpr std::uint64_t quiet_bit = 0x4000000000000000u;

enum class kind { zero, finite, infinity, nan, unsupported };

// A value as sign, exponent and significand: for a finite value,
// sig × 2^(exp - 63) with bit 63 of sig set (denormals are normalised here).
struct unpacked {
    kind k;
    bool sign;
    std::int32_t exp;
    std::uint64_t sig;
    bool denormal;  // a denormal or pseudo-denormal operand
};

unpacked unpack(extended x);

// A normal finite value: no special case applies to it.
inline bool is_ordinary(extended x) {
    auto field = static_cast<unsigned>(ext_biased_exponent(x));
    return field - 1u < 0x7FFEu && (ext_mantissa(x) & ext_integer_bit) != 0;
}
inline unpacked unpack_ordinary(extended x) {
    return unpacked{kind::finite, ext_sign(x), ext_biased_exponent(x) - ext_bias, ext_mantissa(x), false};
}
bool is_signaling(extended nan);

// Rounding control field of the control word.
enum class rounding { nearest = 0, down = 1, up = 2, toward_zero = 3 };
inline rounding rounding_in_force() { return static_cast<rounding>((control >> 10) & 3); }

struct format {
    int precision;      // significant bits: 64 extended, 24 single
    std::int32_t emin;  // exponent of the smallest normal
    std::int32_t emax;  // exponent of the largest finite
    // The extended layout: an explicit integer bit, the significand at the
    // top of 64 bits whatever the precision.
    bool extended_layout;
};
inline constexpr format extended_format{64, -16382, 16383, true};
inline constexpr format single_format{single_precision, single_emin, single_emax, false};

// Precision control field of the control word, which rounds the results of
// the four operations to fewer bits in the extended exponent range: 00 24
// bits, 10 53 bits, 11 (and the reserved 01) 64 bits.
inline format extended_result_format() {
    switch ((control >> 8) & 3) {
    case 0: return format{24, -16382, 16383, true};
    case 2: return format{53, -16382, 16383, true};
    default: return extended_format;
    }
}

// A rounded finite result or an infinity: the biased exponent field of its
// format and the significand in its low `precision` bits (the integer bit
// included; clear for a denormal), or at the top of 64 bits in the extended
// layout.
struct packed {
    bool sign;
    std::int32_t field;
    std::uint64_t sig;
};

// Rounds sign × m × 2^(exp - 127) (m with bit 127 set, the bits below the
// format's precision and a sticky lowest bit included) to the format under
// the rounding control in force, raising precision, underflow and overflow.
packed round_pack(bool sign, std::int32_t exp, u128 m, const format& f);

inline extended pack_extended(const packed& p) {
    return ext_from_bits(static_cast<std::uint16_t>((p.sign ? ext_sign_bit : 0) | p.field), p.sig);
}

inline single pack_single(const packed& p) {
    std::uint32_t bits = (p.sign ? single_sign_bit : 0) |
                         (static_cast<std::uint32_t>(p.field) << single_fraction_bits) |
                         (static_cast<std::uint32_t>(p.sig) & single_fraction_mask);
    return single_from_bits(bits);
}

// Every other extended result of the four operations: round_pack at the
// precision in force.  Out of line, so that the common case above stays
// small enough to be inlined into each operation.
extended round_pack_extended_at_large(bool sign, std::int32_t exp, u128 m);

// An extended result of one of the four operations through round_pack, at
// the precision in force, with the common case, a normal result rounded to
// nearest at 64 bits, done here in 64-bit halves.
[[gnu::always_inline]] inline extended round_pack_extended(bool sign, std::int32_t exp, u128 m) {
    // To nearest (rounding control 00) at 64 bits (precision control 11),
    // in one look at the word, which the library's threads reach through
    // their thread-local storage.
    constexpr std::uint16_t rounding_and_precision = 0x0F00;
    if (exp >= extended_format.emin && exp < extended_format.emax && (control & rounding_and_precision) == 0x0300) {
        auto high = static_cast<std::uint64_t>(m >> 64);
        auto low = static_cast<std::uint64_t>(m);
        if (low != 0) {
            constexpr std::uint64_t half = std::uint64_t{1} << 63;
            if (half_even_rounds_up(high, low, half)) {
                if (++high == 0) {  // carried out of the significand
                    high = half;
                    ++exp;
                }
            }
            raise(fpu_inexact);
        }
        return ext_from_bits(static_cast<std::uint16_t>((sign ? ext_sign_bit : 0) | (exp + extended_format.emax)),
                             high);
    }
    return round_pack_extended_at_large(sign, exp, m);
}

// A NaN operand's quiet form; invalid is raised for a signaling one.
extended propagate_nan(extended a, extended b, const unpacked& ua, const unpacked& ub);

inline extended signed_zero(bool sign) { return ext_from_bits(sign ? ext_sign_bit : 0, 0); }
inline extended signed_infinity(bool sign) {
    return ext_from_bits(static_cast<std::uint16_t>((sign ? ext_sign_bit : 0) | ext_exponent_mask), ext_integer_bit);
}

// Normalises a non-zero m to bit 127; returns how far it moved.
inline int normalize(u128& m) {
    int shift = 0;
    auto high = static_cast<std::uint64_t>(m >> 64);
    if (high == 0) {
        m <<= 64;
        shift = 64;
        high = static_cast<std::uint64_t>(m >> 64);
    }
    int lead = __builtin_clzll(high);
    m <<= lead;
    return shift + lead;
}

// m >> n with every bit shifted out gathered into the lowest bit.
inline u128 shift_right_jam(u128 m, std::int32_t n) {
    if (n <= 0) return m;
    if (n >= 128) return m != 0 ? 1 : 0;
    u128 lost = m & ((u128{1} << n) - 1);
    return (m >> n) | (lost != 0 ? 1 : 0);
}

}  // namespace gpsum::soft::internal
