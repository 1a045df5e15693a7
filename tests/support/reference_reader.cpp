/*
 * Reads a decimal number from a stream and builds its extended value by the plain digit-by-digit
 * route. read_number_per_step gathers the digits into a mantissa, lowers the exponent for each
 * fraction digit, adds the written exponent and lets scaled apply the power of ten. Failures are
 * reported in the stream's state bits. Once a first byte other than white space is found, target
 * is set to zero, and it stays zero if the number proves malformed.
 */
#include "support/reference_reader.h"

#include "numfiles/power_of_ten.h"

#include <cstdint>

namespace gpsum {

namespace {

// The reader's rules step by step, with no shortcut: every mantissa digit
// as mantissa × 10 + d, the product rounded and then the sum.
constexpr extended pre_scale_divisor = ext_from_bits(0x5FFE, 0xEAB388127BCCB000u);  // 10^2466 to 53 bits
constexpr extended huge_ldble = ext_from_bits(0x7FFE, 0xFFFFFFFFFFFFFFFFu);
// The result on overflow is this largest double, while the largest extended above serves as the
// bound in scaled's overflow check.
constexpr extended huge_dble = ext_from_bits(0x43FE, 0xFFFFFFFFFFFFF800u);
constexpr extended positive_zero = ext_from_bits(0x0000, 0);

bool digit(int c) { return c >= '0' && c <= '9'; }
bool sign(int c) { return c == '+' || c == '-'; }

// Very small exponents are divided out in two steps to keep the power within range. For -5000 the
// mantissa is divided by 10^2466 and then by 10^2534; for -8000 the remainder is -5534, still
// below -4931, and the result is zero.
extended scaled(extended mantissa, std::int32_t exponent) {
    if (exponent <= -4931) {
        mantissa = ext_div(mantissa, pre_scale_divisor);
        exponent += 2466;
    }
    if (exponent < -4931) return positive_zero;
    if (exponent > 4932) {
        // A zero mantissa stays zero whatever the exponent, so 0e5000 is not an overflow.
        bool zero = ext_biased_exponent(mantissa) == 0 && ext_mantissa(mantissa) == 0;
        return zero ? positive_zero : huge_dble;
    }
    if (exponent == 0) return mantissa;
    if (exponent < 0) return ext_div(mantissa, power_of_ten(-exponent));
    extended p = power_of_ten(exponent);
    // A mantissa of at most 1 cannot lift the product above p, and taking it here keeps a zero out
    // of the division below.
    if (!ext_less(ext_from_i16(1), mantissa)) return ext_mul(mantissa, p);
    if (ext_less(ext_div(huge_ldble, mantissa), p)) return huge_dble;
    return ext_mul(mantissa, p);
}

}  // namespace

filestream& read_number_per_step(filestream& stream, extended& target) {
    if (stream.state != 0) return stream;
    int byte = skip_white_space(stream);
    if (byte == end_of_data) {
        stream.state |= eofbit | failbit;
        return stream;
    }
    bool negative = byte == '-';
    if (sign(byte)) take_byte(stream);
    target = positive_zero;
    extended mantissa = positive_zero;
    std::int32_t exponent = 0;
    bool seen = false;
    auto take_digit = [&](int d) {
        mantissa = ext_add(ext_mul(mantissa, ext_ten), ext_from_i16(static_cast<std::int16_t>(d)));
        take_byte(stream);
        seen = true;
    };
    while (digit(byte = current_byte(stream))) take_digit(byte - '0');
    if (byte == '.') {
        take_byte(stream);
        while (digit(byte = current_byte(stream))) {
            take_digit(byte - '0');
            // For 12.5 the mantissa becomes 125 and the exponent -1. The floor leaves room to
            // subtract the written exponent without overflowing 32 bits.
            if (exponent > -(1 << 30)) --exponent;
        }
    }
    if (seen && (byte == 'e' || byte == 'E')) {
        take_byte(stream);
        byte = current_byte(stream);
        bool lowered = byte == '-';
        if (sign(byte)) {
            take_byte(stream);
            byte = current_byte(stream);
        }
        if (!digit(byte)) {
            // An e with no digit after it, as in 3e+, fails the whole number although its mantissa
            // was good; the bytes already taken are not put back.
            seen = false;
        } else {
            std::int32_t value = 0;
            for (; digit(byte); byte = current_byte(stream)) {
                // Growth stops once value reaches 49320, so it never exceeds 493199, yet the
                // remaining digits are still taken from the stream.
                if (value < 49320) value = value * 10 + (byte - '0');
                take_byte(stream);
            }
            exponent = lowered ? (exponent - value > -493200 ? exponent - value : -493200)
                               : (exponent + value < 493200 ? exponent + value : 493200);
        }
    }
    if (!seen) {
        stream.state |= failbit;
        if (current_byte(stream) == end_of_data) stream.state |= eofbit;
        return stream;
    }
    extended value = scaled(mantissa, exponent);
    if (negative) value = ext_neg(value);
    target.mantissa = value.mantissa;
    target.field = value.field;
    return stream;
}

}  // namespace gpsum
