// Conversions between the extended format, the integers, single and double,
// and the ordered comparison.
#include "platform/extended_bits.h"
#include "platform/round_half_even.h"
#include "platform/soft/soft_internal.h"

namespace gpsum::soft {

using namespace internal;

namespace {

extended from_integer(std::int64_t v) {
    if (v == 0) return signed_zero(false);
    bool sign = v < 0;
    std::uint64_t magnitude = sign ? 0 - static_cast<std::uint64_t>(v) : static_cast<std::uint64_t>(v);
    int lead = __builtin_clzll(magnitude);
    return ext_from_bits(static_cast<std::uint16_t>((sign ? ext_sign_bit : 0) | (ext_bias + 63 - lead)),
                         magnitude << lead);
}

// Widens a binary format of `fraction_bits` and exponent bias `bias` exactly;
// a signaling NaN is quieted with invalid, a denormal operand is reported.
extended widen(bool sign, std::int32_t field, std::uint64_t fraction, int fraction_bits, std::int32_t bias) {
    const std::int32_t all_ones = 2 * bias + 1;
    auto sign_field = static_cast<std::uint16_t>(sign ? ext_sign_bit : 0);
    if (field == all_ones) {
        if (fraction == 0) return signed_infinity(sign);
        std::uint64_t payload = fraction << (63 - fraction_bits);
        if ((payload & quiet_bit) == 0) raise(fpu_invalid);
        return ext_from_bits(static_cast<std::uint16_t>(sign_field | ext_exponent_mask),
                             ext_integer_bit | quiet_bit | payload);
    }
    if (field == 0) {
        if (fraction == 0) return signed_zero(sign);
        raise(fpu_denormal);
        int lead = __builtin_clzll(fraction);
        // fraction × 2^(1 - bias - fraction_bits), its top bit at 63 - lead.
        std::int32_t exp = 1 - bias - fraction_bits + (63 - lead);
        return ext_from_bits(static_cast<std::uint16_t>(sign_field | (exp + ext_bias)), fraction << lead);
    }
    std::uint64_t sig = ext_integer_bit | (fraction << (63 - fraction_bits));
    return ext_from_bits(static_cast<std::uint16_t>(sign_field | (field - bias + ext_bias)), sig);
}

}  // namespace

extended from_i16(std::int16_t v) { return from_integer(v); }
extended from_i32(std::int32_t v) { return from_integer(v); }

extended from_single(single v) {
    return widen((v.bits & single_sign_bit) != 0, static_cast<std::int32_t>(single_biased_exponent(v)),
                 v.bits & single_fraction_mask, single_fraction_bits, single_bias);
}

extended from_double(double v) {
    auto bits = bit_pattern<std::uint64_t>(v);
    return widen((bits >> 63) != 0, static_cast<std::int32_t>((bits >> 52) & 0x7FF),
                 bits & ((std::uint64_t{1} << 52) - 1), 52, 1023);
}

single to_single(extended a) {
    unpacked ua = unpack(a);
    std::uint32_t sign = ua.sign ? single_sign_bit : 0;
    switch (ua.k) {
    case kind::unsupported: raise(fpu_invalid); return single_from_bits(0xFFC00000u);
    case kind::nan:
        if (is_signaling(a)) raise(fpu_invalid);
        // The quiet form, its payload cut to the single's fraction.
        return single_from_bits(sign | 0x7FC00000u | static_cast<std::uint32_t>((ua.sig >> 40) & single_fraction_mask));
    case kind::infinity: return single_from_bits(sign | single_exponent_mask);
    case kind::zero: return single_from_bits(sign);
    case kind::finite: break;
    }
    // A store reports no denormal operand: it is only rounded.
    return pack_single(round_pack(ua.sign, ua.exp, u128{ua.sig} << 64, single_format));
}

std::int16_t to_i16(extended a) {
    constexpr std::int16_t integer_indefinite = -32768;
    unpacked ua = unpack(a);
    if (ua.k == kind::unsupported || ua.k == kind::nan || ua.k == kind::infinity) {
        raise(fpu_invalid);
        return integer_indefinite;
    }
    if (ua.k == kind::zero) return 0;
    if (ua.exp >= 16) {
        raise(fpu_invalid);
        return integer_indefinite;
    }
    // The value is below 2^16: its integer part and the bits below it fit
    // in 128 bits with the binary point at bit 64.
    u128 fixed = (u128{ua.sig} << 64) >> (63 - ua.exp < 128 ? 63 - ua.exp : 127);
    if (ua.exp < -64) fixed = 1;  // far below one half: only stickiness is left
    auto integer = static_cast<std::uint64_t>(fixed >> 64);
    std::uint64_t fraction = static_cast<std::uint64_t>(fixed);
    bool inexact = fraction != 0;
    bool up = false;
    switch (rounding_in_force()) {
    case rounding::nearest: up = half_even_rounds_up(integer, fraction, std::uint64_t{1} << 63); break;
    case rounding::down: up = inexact && ua.sign; break;
    case rounding::up: up = inexact && !ua.sign; break;
    case rounding::toward_zero: break;
    }
    if (up) ++integer;
    bool fits = ua.sign ? integer <= 32768 : integer <= 32767;
    if (!fits) {
        raise(fpu_invalid);
        return integer_indefinite;
    }
    if (inexact) raise(fpu_inexact);
    return static_cast<std::int16_t>(ua.sign ? -static_cast<std::int32_t>(integer)
                                             : static_cast<std::int32_t>(integer));
}

std::int16_t trunc_i16(extended a) {
    // The rounding control goes to truncation for this one conversion and
    // the saved word comes back unchanged.
    std::uint16_t saved = control;
    control = static_cast<std::uint16_t>(control | control_rounding_bits);
    std::int16_t r = to_i16(a);
    control = saved;
    return r;
}

ext_order compare(extended a, extended b) {
    unpacked ua = unpack(a);
    unpacked ub = unpack(b);
    auto invalid_kind = [](kind k) { return k == kind::nan || k == kind::unsupported; };
    if (invalid_kind(ua.k) || invalid_kind(ub.k)) {
        raise(fpu_invalid);
        return ext_order::unordered;
    }
    if (ua.denormal || ub.denormal) raise(fpu_denormal);
    if (ua.k == kind::zero && ub.k == kind::zero) return ext_order::equal;
    // Order by sign, then by magnitude: infinity above every finite value.
    auto magnitude_rank = [](const unpacked& u) { return u.k == kind::zero ? -1 : u.k == kind::infinity ? 1 : 0; };
    auto less_in_magnitude = [&](const unpacked& x, const unpacked& y) {
        int rx = magnitude_rank(x);
        int ry = magnitude_rank(y);
        if (rx != ry || rx != 0) return rx < ry;
        return x.exp != y.exp ? x.exp < y.exp : x.sig < y.sig;
    };
    bool a_negative = ua.sign && ua.k != kind::zero;
    bool b_negative = ub.sign && ub.k != kind::zero;
    if (a_negative != b_negative) return a_negative ? ext_order::less : ext_order::greater;
    bool a_smaller = less_in_magnitude(ua, ub);
    bool b_smaller = less_in_magnitude(ub, ua);
    if (!a_smaller && !b_smaller) return ext_order::equal;
    return a_smaller != a_negative ? ext_order::less : ext_order::greater;
}

}  // namespace gpsum::soft
