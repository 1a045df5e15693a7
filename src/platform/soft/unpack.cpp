// Taking operands apart, and the NaN rules of the unit.
#include "platform/soft/soft_internal.h"

namespace gpsum::soft::internal {

unpacked unpack(extended x) {
    unpacked u{kind::finite, ext_sign(x), 0, ext_mantissa(x), false};
    std::int32_t field = ext_biased_exponent(x);
    bool integer_bit = (u.sig & ext_integer_bit) != 0;
    if (field == ext_exponent_mask) {
        // Without the integer bit these are pseudo-infinities and pseudo-NaNs,
        // which the unit no longer supports.
        if (!integer_bit) u.k = kind::unsupported;
        else u.k = (u.sig << 1) == 0 ? kind::infinity : kind::nan;
        return u;
    }
    if (field == 0) {
        if (u.sig == 0) {
            u.k = kind::zero;
            return u;
        }
        // A denormal, or a pseudo-denormal with the integer bit set: both
        // have the weight of exponent field 1.
        u.denormal = true;
        int lead = __builtin_clzll(u.sig);
        u.sig <<= lead;
        u.exp = 1 - ext_bias - lead;
        return u;
    }
    if (!integer_bit) {
        u.k = kind::unsupported;  // an unnormal
        return u;
    }
    u.exp = field - ext_bias;
    return u;
}

bool is_signaling(extended nan) { return (ext_mantissa(nan) & quiet_bit) == 0; }

namespace {

extended quieted(extended nan) { return ext_from_bits(ext_field(nan), ext_mantissa(nan) | quiet_bit); }

}  // namespace

extended propagate_nan(extended a, extended b, const unpacked& ua, const unpacked& ub) {
    bool a_nan = ua.k == kind::nan;
    bool b_nan = ub.k == kind::nan;
    if ((a_nan && is_signaling(a)) || (b_nan && is_signaling(b))) raise(fpu_invalid);
    if (a_nan && b_nan) {
        // A quiet NaN wins over a signaling one; of two of a kind, the
        // larger significand.
        bool a_quiet = !is_signaling(a);
        if (a_quiet != !is_signaling(b)) return a_quiet ? a : b;
        if (ext_mantissa(a) != ext_mantissa(b)) return quieted(ext_mantissa(a) > ext_mantissa(b) ? a : b);
        return quieted(ua.sign ? b : a);
    }
    return quieted(a_nan ? a : b);
}

}  // namespace gpsum::soft::internal
