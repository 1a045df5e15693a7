#include "numfiles/number_reader.h"

#include "numfiles/number_reader_steps.h"
#include "numfiles/power_of_ten.h"
#include "platform/fpu.h"
#include "platform/round_half_even.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace gpsum {

namespace {

using namespace reader_steps;

// 10^2466 rounded to 53 bits, not to 64: the scaling is tuned to it.
constexpr extended pre_scale_divisor = ext_from_bits(0x5FFE, 0xEAB388127BCCB000u);
constexpr extended huge_ldble = ext_from_bits(0x7FFE, 0xFFFFFFFFFFFFFFFFu);
// The overflow value is the largest double, not the largest extended real.
constexpr extended huge_dble = ext_from_bits(0x43FE, 0xFFFFFFFFFFFFF800u);

constexpr std::int32_t exponent_digit_cap = 49320;
constexpr std::int32_t exponent_clamp = 493200;
constexpr std::int32_t pre_scale_threshold = -4931;
constexpr std::int32_t pre_scale_step = 2466;
constexpr std::int32_t overflow_threshold = 4932;
// Fraction digits past this many change no outcome (the value is zero at any
// exponent a text can add), so the count stops here rather than wrap.
constexpr std::int32_t fraction_count_floor = -(1 << 30);


// Integer digits straight from the reading area while they gather exactly:
// the same bytes taken as one at a time, without the per-byte refill test.
// Eight at a time while even the last of them would have found whole
// within safe: whole 10^7 + 9999999 <= safe.
void gather_run(filestream& stream, conversion& c, digit_gatherer& digits) {
    constexpr std::uint64_t safe = ~std::uint64_t{0} / 10 - 1;  // 10 whole + 9 fits
    constexpr std::uint64_t safe_for_eight = (safe - 9999999) / 10000000;
    unsigned char* p = stream.get_pos;
    unsigned char* end = stream.get_end;
    std::uint64_t whole = digits.whole;
    while (end - p >= 8 && whole <= safe_for_eight) {
        std::uint64_t v = eight_bytes(p);
        if (!eight_digits(v)) break;
        whole = whole * 100000000 + value_of_eight(v);
        p += 8;
    }
    while (p != end && is_digit(*p) && whole <= safe) {
        whole = whole * 10 + static_cast<std::uint64_t>(*p - '0');
        ++p;
    }
    if (p != stream.get_pos) c.digits_seen = true;
    digits.whole = whole;
    stream.get_pos = p;
}

void scan_mantissa(filestream& stream, conversion& c, std::uint64_t exactly_below) {
    digit_gatherer digits;
    digits.exactly_below = exactly_below;
    int byte;
    for (;;) {
        if (digits.at == digit_gatherer::phase::whole && exactly_below == 0) gather_run(stream, c, digits);
        if (!is_digit(byte = current_byte(stream))) break;
        digits.add(c, byte - '0');
        take_byte(stream);
        c.digits_seen = true;
    }
    if (byte == '.') {
        take_byte(stream);
        for (;;) {
            // Fraction digits gather as the integer ones do, each of them
            // one place lower, down to the floor.
            if (digits.at == digit_gatherer::phase::whole && exactly_below == 0) {
                const unsigned char* before = stream.get_pos;
                gather_run(stream, c, digits);
                std::int64_t lowered = std::int64_t{c.decimal_exponent} - (stream.get_pos - before);
                c.decimal_exponent = static_cast<std::int32_t>(std::max<std::int64_t>(lowered, fraction_count_floor));
            }
            if (!is_digit(byte = current_byte(stream))) break;
            digits.add(c, byte - '0');
            if (c.decimal_exponent > fraction_count_floor) --c.decimal_exponent;
            take_byte(stream);
            c.digits_seen = true;
        }
    }
    digits.settle(c);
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

// The exact powers of ten, 10^0 to 10^27, for the 64-bit precision.
constexpr auto exact_powers = [] {
    std::array<extended, exact_powers_of_ten> table{};
    for (int k = 0; k < exact_powers_of_ten; ++k) table[static_cast<std::size_t>(k)] = exact_power_of_ten(k);
    return table;
}();

// exactly_below as digit_gatherer has it: 0 for the 64-bit precision,
// where the table stands in for power_of_ten's products.
extended scaled_value(conversion& c, std::uint64_t exactly_below) {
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
    std::int32_t k = negative_exponent ? -c.decimal_exponent : c.decimal_exponent;
    extended p = exactly_below == 0 && k < exact_powers_of_ten ? exact_powers[static_cast<std::size_t>(k)]
                                                               : power_of_ten(k);
    if (negative_exponent) return ext_div(c.mantissa, p);
    if (!ext_less(ext_from_i16(1), c.mantissa)) return ext_mul(c.mantissa, p);
    // The guard compares with a rounded quotient; a product just past the
    // largest extended real can slip through it and overflow.
    if (ext_less(ext_div(huge_ldble, c.mantissa), p)) return huge_dble;
    return ext_mul(c.mantissa, p);
}

}  // namespace


// exactly_below as digit_gatherer has it: 0 for 64 bits, else 2^p.
static filestream& read_number_as(filestream& stream, extended& target, std::uint64_t exactly_below = 0) {
    if (stream.state != 0) return stream;
    int byte = skip_white_space(stream);
    if (byte == end_of_data) {
        stream.state |= eofbit | failbit;
        return stream;
    }

    if (exactly_below == 0 && clean_member(stream, target)) return stream;

    conversion c;
    c.negative = byte == '-';
    if (is_sign(byte)) take_byte(stream);
    target = positive_zero;
    scan_mantissa(stream, c, exactly_below);
    if (c.digits_seen && is_exponent_marker(current_byte(stream))) scan_exponent(stream, c);

    if (!c.digits_seen) {
        stream.state |= failbit;
        if (current_byte(stream) == end_of_data) stream.state |= eofbit;
        return stream;
    }
    extended value = scaled_value(c, exactly_below);
    if (c.negative) value = ext_neg(value);
    // Field by field: a copy of the whole would load the padding too, over
    // two smaller stores that the load cannot be forwarded from.
    target.mantissa = value.mantissa;
    target.field = value.field;
    return stream;
}


// The white space before a clean member is taken here while it lies in the
// reading area, as skip_white_space would take it; from any other place
// read_number_as goes on where this left off.
filestream& read_number(filestream& stream, extended& target) {
    if (stream.state == 0) {
        unsigned char* p = stream.get_pos;
        unsigned char* end = stream.get_end;
        while (p != end && (*p == ' ' || (*p >= 9 && *p <= 13))) ++p;
        stream.get_pos = p;
        if (p != end && clean_member(stream, target)) return stream;
    }
    return read_number_as(stream, target);
}

filestream& read_number_at(filestream& stream, extended& target, int significand_bits) {
    if (significand_bits >= 64) return read_number(stream, target);
    return read_number_as(stream, target, std::uint64_t{1} << significand_bits);
}

}  // namespace gpsum
