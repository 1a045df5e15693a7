// Rounding and packing: with the fast path of round_pack_extended beside its
// declaration, the only place where results are rounded.
#include "platform/round_half_even.h"
#include "platform/soft/soft_internal.h"

namespace gpsum::soft::internal {

namespace {

// Rounds m >> shift to an integer under the rounding control; the sign
// matters for the directed modes.  shift is at least 1.
u128 round_shift(u128 m, std::int32_t shift, rounding mode, bool sign, bool& inexact) {
    if (mode == rounding::nearest) {
        half_even_shift<u128> nearest = shift_right_half_even(m, shift);
        inexact = nearest.inexact;
        return nearest.value;
    }
    u128 kept = shift >= 128 ? 0 : m >> shift;
    inexact = shift >= 128 ? m != 0 : (m & ((u128{1} << shift) - 1)) != 0;
    if (!inexact) return kept;
    bool up = false;
    switch (mode) {
    case rounding::down: up = sign; break;
    case rounding::up: up = !sign; break;
    case rounding::nearest:
    case rounding::toward_zero: break;
    }
    return up ? kept + 1 : kept;
}

packed overflowed(bool sign, const format& f, rounding mode) {
    raise(fpu_overflow | fpu_inexact);
    bool to_infinity = mode == rounding::nearest || (mode == rounding::up && !sign) || (mode == rounding::down && sign);
    std::int32_t infinity_field = 2 * f.emax + 1;  // all ones: 0x7FFF, 0xFF
    if (to_infinity) {
        std::uint64_t sig = f.extended_layout ? ext_integer_bit : 0;
        return packed{sign, infinity_field, sig};
    }
    std::uint64_t ones = (std::uint64_t{1} << (f.precision - 1) << 1) - 1;  // 2^precision - 1, 64 bits too
    return packed{sign, infinity_field - 1, f.extended_layout ? ones << (64 - f.precision) : ones};
}

// The significand where the format keeps it.
packed laid_out(const packed& p, const format& f) {
    if (!f.extended_layout || f.precision == 64) return p;
    return packed{p.sign, p.field, p.sig << (64 - f.precision)};
}

}  // namespace

packed round_pack(bool sign, std::int32_t exp, u128 m, const format& f) {
    rounding mode = rounding_in_force();
    const std::int32_t bias = f.emax;
    const std::int32_t shift = 128 - f.precision;
    // 2^precision: what a carry out of the significand reaches.
    const u128 carry = u128{1} << f.precision;
    bool inexact = false;

    if (exp >= f.emin) {
        u128 rounded = round_shift(m, shift, mode, sign, inexact);
        auto sig = static_cast<std::uint64_t>(rounded);
        if (rounded == carry) {
            sig = std::uint64_t{1} << (f.precision - 1);
            ++exp;
        }
        if (exp > f.emax) return overflowed(sign, f, mode);
        if (inexact) raise(fpu_inexact);
        return laid_out(packed{sign, exp + bias, sig}, f);
    }

    // Tiny before rounding.  It counts as tiny after rounding (how the unit
    // detects it) unless rounding at the full precision would carry the
    // value up to the smallest normal.
    bool unbounded_inexact;
    u128 unbounded = round_shift(m, shift, mode, sign, unbounded_inexact);
    bool tiny = !(exp + 1 == f.emin && unbounded == carry);
    auto sig = static_cast<std::uint64_t>(round_shift(m, shift + (f.emin - exp), mode, sign, inexact));
    if (inexact) raise(static_cast<std::uint16_t>((tiny ? fpu_underflow : 0) | fpu_inexact));
    // A denormal rounded up to the integer bit is the smallest normal.  At
    // a reduced precision the unit keeps a denormal's bits where the
    // precision puts them, so its grid is 2^(emin - precision + 1).
    bool normal = (sig >> (f.precision - 1)) != 0;
    return laid_out(packed{sign, normal ? 1 : 0, sig}, f);
}

extended round_pack_extended_at_large(bool sign, std::int32_t exp, u128 m) {
    return pack_extended(round_pack(sign, exp, m, extended_result_format()));
}

}  // namespace gpsum::soft::internal
