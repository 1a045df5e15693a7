// Addition, subtraction, multiplication and division of extended reals.
// Each has one shape: unpack, special operands (leave early), compute
// exactly or with a sticky bit, then round and pack once.
#include "platform/soft/soft_internal.h"

namespace gpsum::soft {

using namespace internal;

namespace {

// Invalid operands and NaNs; true when the result is decided here.  A
// denormal operand is reported unless the caller does it later.
bool special_operands(extended a, extended b, const unpacked& ua, const unpacked& ub, extended& result,
                      bool report_denormal = true) {
    if (ua.k == kind::unsupported || ub.k == kind::unsupported) {
        raise(fpu_invalid);
        result = default_nan;
        return true;
    }
    if (ua.k == kind::nan || ub.k == kind::nan) {
        result = propagate_nan(a, b, ua, ub);
        return true;
    }
    // A denormal operand is reported, then used at its exact value.
    if (report_denormal && (ua.denormal || ub.denormal)) raise(fpu_denormal);
    return false;
}

extended invalid() {
    raise(fpu_invalid);
    return default_nan;
}

// |a| + |b| or |a| - |b| of two finite non-zero values, with the sign of a
// given; both significands are placed at bit 126 of 128 bits, leaving room
// for a carry, and the smaller is shifted with a sticky bit.
extended add_finite(unpacked ua, unpacked ub, bool subtract) {
    u128 ma = u128{ua.sig} << 63;
    u128 mb = u128{ub.sig} << 63;
    std::int32_t exp = ua.exp;
    if (ua.exp > ub.exp) {
        mb = shift_right_jam(mb, ua.exp - ub.exp);
    } else if (ub.exp > ua.exp) {
        ma = shift_right_jam(ma, ub.exp - ua.exp);
        exp = ub.exp;
    }
    bool sign = ua.sign;
    u128 m;
    if (!subtract) {
        m = ma + mb;
    } else if (ma >= mb) {
        m = ma - mb;
    } else {
        m = mb - ma;
        sign = !sign;
    }
    if (m == 0) return signed_zero(rounding_in_force() == rounding::down);
    // Bit 126 carries exponent exp; normalising to bit 127 moves it.
    int moved = normalize(m);
    return round_pack_extended(sign, exp + 1 - moved, m);
}

extended add_signed(extended a, extended b, bool negate_b) {
    if (is_ordinary(a) && is_ordinary(b)) {
        unpacked ua = unpack_ordinary(a);
        unpacked ub = unpack_ordinary(b);
        ub.sign = ub.sign != negate_b;
        return add_finite(ua, ub, ua.sign != ub.sign);
    }
    unpacked ua = unpack(a);
    unpacked ub = unpack(b);
    extended result;
    if (special_operands(a, b, ua, ub, result)) return result;
    bool b_sign = ub.sign != negate_b;
    bool subtract = ua.sign != b_sign;
    if (ua.k == kind::infinity || ub.k == kind::infinity) {
        if (ua.k == kind::infinity && ub.k == kind::infinity && subtract) return invalid();
        return ua.k == kind::infinity ? signed_infinity(ua.sign) : signed_infinity(b_sign);
    }
    if (ua.k == kind::zero && ub.k == kind::zero) {
        // Zeros of opposite signs sum to +0, to -0 when rounding down.
        bool sign = subtract ? rounding_in_force() == rounding::down : ua.sign;
        return signed_zero(sign);
    }
    if (ub.k == kind::zero) return round_pack_extended(ua.sign, ua.exp, u128{ua.sig} << 64);
    if (ua.k == kind::zero) return round_pack_extended(b_sign, ub.exp, u128{ub.sig} << 64);
    ub.sign = b_sign;
    return add_finite(ua, ub, subtract);
}

}  // namespace

extended add(extended a, extended b) { return add_signed(a, b, false); }
extended sub(extended a, extended b) { return add_signed(a, b, true); }

namespace {

extended mul_finite(const unpacked& ua, const unpacked& ub) {
    // The product of two 64-bit significands is exact in 128 bits, its top
    // bit at 127 (weight 2^(ea+eb+1)) or 126.
    u128 m = u128{ua.sig} * ub.sig;
    int moved = normalize(m);
    return round_pack_extended(ua.sign != ub.sign, ua.exp + ub.exp + 1 - moved, m);
}

}  // namespace

extended mul(extended a, extended b) {
    if (is_ordinary(a) && is_ordinary(b)) return mul_finite(unpack_ordinary(a), unpack_ordinary(b));
    unpacked ua = unpack(a);
    unpacked ub = unpack(b);
    extended result;
    if (special_operands(a, b, ua, ub, result)) return result;
    bool sign = ua.sign != ub.sign;
    if (ua.k == kind::infinity || ub.k == kind::infinity) {
        if (ua.k == kind::zero || ub.k == kind::zero) return invalid();
        return signed_infinity(sign);
    }
    if (ua.k == kind::zero || ub.k == kind::zero) return signed_zero(sign);
    return mul_finite(ua, ub);
}

extended div(extended a, extended b) {
    unpacked ua = unpack(a);
    unpacked ub = unpack(b);
    extended result;
    if (special_operands(a, b, ua, ub, result, false)) return result;
    bool sign = ua.sign != ub.sign;
    if (ub.k == kind::zero) {
        // The unit checks for a zero divisor before it looks for denormals.
        if (ua.k == kind::zero) return invalid();
        // Only a finite dividend divides by zero; infinity stays infinity.
        if (ua.k != kind::infinity) raise(fpu_zero_divide);
        return signed_infinity(sign);
    }
    if (ua.denormal || ub.denormal) raise(fpu_denormal);
    if (ua.k == kind::infinity) {
        if (ub.k == kind::infinity) return invalid();
        return signed_infinity(sign);
    }
    if (ub.k == kind::infinity) return signed_zero(sign);
    if (ua.k == kind::zero) return signed_zero(sign);
    // Two steps of long division give 128 quotient bits or more: the first
    // 64 or 65 of them from sa × 2^64, the next 64 from the remainder; what
    // is left over is the sticky bit.
    u128 first = (u128{ua.sig} << 64) / ub.sig;
    u128 remainder = (u128{ua.sig} << 64) % ub.sig;
    u128 second = (remainder << 64) / ub.sig;
    bool sticky = (remainder << 64) % ub.sig != 0;
    u128 m;
    std::int32_t exp = ua.exp - ub.exp;
    if ((first >> 64) != 0) {
        sticky = sticky || (second & 1) != 0;
        m = (first << 63) | (second >> 1);
    } else {
        m = (first << 64) | second;
        exp -= 1;
    }
    if (sticky) m |= 1;
    return round_pack_extended(sign, exp, m);
}

extended neg(extended a) {
    return ext_from_bits(static_cast<std::uint16_t>(ext_field(a) ^ ext_sign_bit), ext_mantissa(a));
}

}  // namespace gpsum::soft
