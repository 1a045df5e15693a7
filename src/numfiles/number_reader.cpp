#include "numfiles/number_reader.h"

#include "numfiles/power_of_ten.h"

#include <cassert>
#include <cstdint>

namespace gpsum {

namespace {

// 10^2466 rounded to 53 bits, not to 64: the scaling is tuned to it.
constexpr extended pre_scale_divisor = ext_from_bits(0x5FFE, 0xEAB388127BCCB000u);
constexpr extended huge_ldble = ext_from_bits(0x7FFE, 0xFFFFFFFFFFFFFFFFu);
// The overflow value is the largest double, not the largest extended real.
constexpr extended huge_dble = ext_from_bits(0x43FE, 0xFFFFFFFFFFFFF800u);
constexpr extended positive_zero = ext_from_bits(0x0000, 0);

constexpr std::int32_t exponent_digit_cap = 49320;
constexpr std::int32_t exponent_clamp = 493200;
constexpr std::int32_t pre_scale_threshold = -4931;
constexpr std::int32_t pre_scale_step = 2466;
constexpr std::int32_t overflow_threshold = 4932;
// Fraction digits past this many change no outcome (the value is zero at any
// exponent a text can add), so the count stops here rather than wrap.
constexpr std::int32_t fraction_count_floor = -(1 << 30);

bool is_digit(int c) { return c >= '0' && c <= '9'; }
bool is_sign(int c) { return c == '+' || c == '-'; }
bool is_exponent_marker(int c) { return c == 'e' || c == 'E'; }

struct conversion {
    extended mantissa = positive_zero;
    std::int32_t decimal_exponent = 0;
    bool digits_seen = false;
    bool negative = false;
};

// The digits 0 to 9 as extended reals, as loading them would give.
constexpr extended digit_values[10] = {
    ext_from_bits(0x0000, 0),
    ext_one,
    ext_from_bits(0x4000, 0x8000000000000000u),
    ext_from_bits(0x4000, 0xC000000000000000u),
    ext_from_bits(0x4001, 0x8000000000000000u),
    ext_from_bits(0x4001, 0xA000000000000000u),
    ext_from_bits(0x4001, 0xC000000000000000u),
    ext_from_bits(0x4001, 0xE000000000000000u),
    ext_from_bits(0x4002, 0x8000000000000000u),
    ext_from_bits(0x4002, 0x9000000000000000u),
};

// mantissa × 10 + d: the product is rounded, then the sum.
void add_digit(conversion& c, int digit) {
    assert(digit >= 0 && digit < 10);
    c.mantissa = ext_add(ext_mul(c.mantissa, ext_ten), digit_values[digit]);
}

void scan_mantissa(filestream& stream, conversion& c) {
    int byte;
    while (is_digit(byte = current_byte(stream))) {
        add_digit(c, byte - '0');
        take_byte(stream);
        c.digits_seen = true;
    }
    if (byte != '.') return;
    take_byte(stream);
    while (is_digit(byte = current_byte(stream))) {
        add_digit(c, byte - '0');
        if (c.decimal_exponent > fraction_count_floor) --c.decimal_exponent;
        take_byte(stream);
        c.digits_seen = true;
    }
}

// After the marker: an optional sign and at least one digit, or the number
// fails with what it took so far staying taken.
void scan_exponent(filestream& stream, conversion& c) {
    take_byte(stream);
    int byte = current_byte(stream);
    if (!is_digit(byte) && !is_sign(byte)) {
        c.digits_seen = false;
        return;
    }
    bool negative_exponent = byte == '-';
    if (is_sign(byte)) {
        take_byte(stream);
        byte = current_byte(stream);
    }
    if (!is_digit(byte)) {
        c.digits_seen = false;
        return;
    }
    std::int32_t value = 0;
    for (; is_digit(byte); byte = current_byte(stream)) {
        // Digits past the cap are taken and ignored: value stays <= 493199.
        if (value < exponent_digit_cap) value = value * 10 + (byte - '0');
        take_byte(stream);
    }
    if (negative_exponent) {
        std::int32_t lowered = c.decimal_exponent - value;
        c.decimal_exponent = lowered > -exponent_clamp ? lowered : -exponent_clamp;
    } else {
        std::int32_t raised = c.decimal_exponent + value;
        c.decimal_exponent = raised < exponent_clamp ? raised : exponent_clamp;
    }
}

bool is_zero(extended x) { return ext_biased_exponent(x) == 0 && ext_mantissa(x) == 0; }

extended scaled_value(conversion& c) {
    if (c.decimal_exponent <= pre_scale_threshold) {
        c.mantissa = ext_div(c.mantissa, pre_scale_divisor);
        c.decimal_exponent += pre_scale_step;
    }
    if (c.decimal_exponent < pre_scale_threshold) return positive_zero;
    if (c.decimal_exponent > overflow_threshold) {
        // A zero stays zero at any exponent; the overflow value there would
        // be a plainly wrong result.
        return is_zero(c.mantissa) ? positive_zero : huge_dble;
    }
    if (c.decimal_exponent == 0) return c.mantissa;
    bool negative_exponent = c.decimal_exponent < 0;
    extended p = power_of_ten(negative_exponent ? -c.decimal_exponent : c.decimal_exponent);
    if (negative_exponent) return ext_div(c.mantissa, p);
    if (!ext_less(ext_from_i16(1), c.mantissa)) return ext_mul(c.mantissa, p);
    // The guard compares with a rounded quotient; a product just past the
    // largest extended real can slip through it and overflow.
    if (ext_less(ext_div(huge_ldble, c.mantissa), p)) return huge_dble;
    return ext_mul(c.mantissa, p);
}

}  // namespace

filestream& read_number(filestream& stream, extended& target) {
    if (stream.state != 0) return stream;
    int byte = skip_white_space(stream);
    if (byte == end_of_data) {
        stream.state |= eofbit | failbit;
        return stream;
    }

    conversion c;
    c.negative = byte == '-';
    if (is_sign(byte)) take_byte(stream);
    target = positive_zero;
    scan_mantissa(stream, c);
    if (c.digits_seen && is_exponent_marker(current_byte(stream))) scan_exponent(stream, c);

    if (!c.digits_seen) {
        stream.state |= failbit;
        if (current_byte(stream) == end_of_data) stream.state |= eofbit;
        return stream;
    }
    extended value = scaled_value(c);
    target = c.negative ? ext_neg(value) : value;
    return stream;
}

}  // namespace gpsum
