/*
 * Turns an extended real into decimal text and hands it to a stream. The value is split into a
 * mantissa and a power of ten, rounded once by adding half a unit, and then cut into digits by
 * truncation, so the rounding has to come before the first digit is taken. One fpdecimal carries
 * the state between these steps, and taking digits uses its mantissa up.
 */
#include "numfiles/result_formatter.h"

#include "numfiles/power_of_ten.h"

#include <cassert>
#include <cstring>

namespace gpsum {

namespace {

constexpr int default_precision = 6;

// Each entry is the double nearest to 0.5 × 10^-i; the table is built from
// doubles on purpose, so entries other than 0 are not the nearest extended
// reals to their decimal values.
constexpr double round_table_doubles[21] = {
    5e-1,  5e-2,  5e-3,  5e-4,  5e-5,  5e-6,  5e-7,  5e-8,  5e-9,  5e-10, 5e-11,
    5e-12, 5e-13, 5e-14, 5e-15, 5e-16, 5e-17, 5e-18, 5e-19, 5e-20, 5e-21,
};

// The text must be NUL-terminated, with end on the NUL. Stopping at the point keeps the zeros of
// whole numbers: "100.000000" becomes "100", and "2.500000" becomes "2.5".
void remove_trailing_zeros(char* start, char*& end) {
    char* point = std::strchr(start, '.');
    if (point == nullptr) return;
    while (end > point + 1 && end[-1] == '0') --end;
    if (end == point + 1) --end;
    *end = '\0';
}

// Writes at least two exponent digits, filled from the right: 5 gives "e+05", -123 gives "e-123".
char* put_exponent(char* p, int e) {
    *p++ = 'e';
    *p++ = e < 0 ? '-' : '+';
    int magnitude = e < 0 ? -e : e;
    int digits = magnitude >= 1000 ? 4 : magnitude >= 100 ? 3 : 2;
    for (int i = digits - 1; i >= 0; --i) {
        p[i] = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    }
    p += digits;
    *p = '\0';
    return p;
}

}  // namespace

extended round_table(int k) {
    assert(k >= 0 && k <= 20);
    return ext_from_double(round_table_doubles[k]);
}

fp_class fpclass(extended value) {
    extended zero = ext_from_i16(0);
    if (ext_less(value, zero)) return fp_class::negative;
    if (ext_equal(value, zero)) return fp_class::zero;
    return fp_class::positive;
}

fpdecimal fpsplit(extended value) {
    fpdecimal d;
    switch (fpclass(value)) {
    case fp_class::negative:
        d.negative = true;
        value = ext_neg(value);
        break;
    case fp_class::zero:
        d.zero = true;
        d.mantissa = value;
        return d;
    case fp_class::positive: break;
    }
    int field = ext_biased_exponent(value);
    std::int32_t b = field == 0 ? 0 : field - ext_bias;
    // 2466/8192 lies just below log10(2), so the estimate never overshoots
    // for magnitudes of 1 or more.
    std::int32_t c = b * 2466 / 8192;
    // The estimate can be one too low as well: 15 has b = 3, so c = 7398 / 8192 = 0 and the
    // mantissa stays 15. The carry step in fpround then makes it 1.5 with exponent 1.
    d.exponent = static_cast<std::int16_t>(c);
    if (c > 0) value = ext_div(value, power_of_ten(c));
    else if (c < 0) value = ext_mul(value, power_of_ten(-c));
    // Division truncates toward zero, so a negative estimate can be one too high: 0.05 has b = -5
    // and c = -1, giving 0.5, which becomes 5 with exponent -2.
    if (ext_less(value, ext_one)) {
        value = ext_mul(value, ext_ten);
        --d.exponent;
    }
    d.mantissa = value;
    return d;
}

void fpround(fpdecimal& d, std::int16_t k) {
    if (ext_equal(d.mantissa, ext_from_i16(0)) || k < 0 || k > 20) return;
    d.mantissa = ext_add(round_table(k), d.mantissa);
    // With k = 6, 9.9999999 grows to 10.0000004 and becomes 1.00000004 with the exponent raised by
    // one. fpdigit needs this, since it makes one character of the whole integer part.
    if (!ext_less(d.mantissa, ext_ten)) {
        d.mantissa = ext_div(d.mantissa, ext_ten);
        ++d.exponent;
    }
}

char fpdigit(fpdecimal& d) {
    std::int16_t digit = ext_trunc_i16(d.mantissa);
    d.mantissa = ext_mul(ext_sub(d.mantissa, ext_from_i16(digit)), ext_ten);
    return static_cast<char>('0' + digit);
}

// Truncates, so the caller rounds d first. A negative n counts the zeros due after the point:
// exponent -3 gives n = -2, and 1.23 comes out as 0.00123.
char* fixed_digits(fpdecimal& d, char* buffer, int precision) {
    char* p = buffer;
    int n = d.exponent + 1;
    if (n > 0) {
        for (; n > 0; --n) *p++ = fpdigit(d);
    } else {
        *p++ = '0';
    }
    *p++ = '.';
    for (int i = 0; i < precision; ++i) {
        if (n < 0) {
            *p++ = '0';
            ++n;
        } else {
            *p++ = fpdigit(d);
        }
    }
    *p = '\0';
    remove_trailing_zeros(buffer, p);
    return p;
}

char* sci_digits(fpdecimal& d, char* buffer, int precision) {
    fpround(d, static_cast<std::int16_t>(precision));
    // Read only after rounding, because a carry raises it: 999999990 rounds up and prints as
    // 1e+09. Clearing it then makes fixed_digits put a single digit before the point.
    int e = d.exponent;
    d.exponent = 0;
    char* p = fixed_digits(d, buffer, precision);
    return put_exponent(p, e);
}

void put_padded(filestream& stream, const char* text, const char* prefix) {
    constexpr std::uint16_t refusing = failbit | badbit | hardfail;
    // eofbit alone does not stop the output.
    if ((stream.state & refusing) != 0) return;
    // Width 0 is all gpsum uses: no fill characters follow from it.
    stream.x_width = 0;
    if (prefix != nullptr) {
        auto length = static_cast<unsigned>(std::strlen(prefix));
        if (put_block(stream, prefix, length) < length) stream.state |= badbit;
    }
    if ((stream.state & refusing) == 0) {
        auto length = static_cast<unsigned>(std::strlen(text));
        if (put_block(stream, text, length) < length) stream.state |= badbit;
    }
}

formatted format_extended(extended value, int precision) {
    formatted f;
    fpdecimal d = fpsplit(value);
    f.negative = d.negative;
    // The form is chosen before rounding, on the estimated exponent: 16777215 gives 6 and stays
    // fixed, while 16777216 gives 7 and turns scientific. Adding the exponent to the precision
    // places the half unit at the last decimal shown, counted from the mantissa's first digit.
    if (d.exponent >= -4 && d.exponent <= precision) {
        fpround(d, static_cast<std::int16_t>(d.exponent + precision));
        fixed_digits(d, f.text, precision);
    } else {
        f.scientific = true;
        sci_digits(d, f.text, precision);
    }
    return f;
}

filestream& put_extended(filestream& stream, extended value, formatted* shown) {
    // The stream's precision is read once; gpsum never sets it, so it is 6.
    int precision = stream.x_precision > 0 ? stream.x_precision : default_precision;
    formatted f = format_extended(value, precision);
    put_padded(stream, f.text, f.negative ? "-" : nullptr);
    if (shown != nullptr) *shown = f;
    return stream;
}

}  // namespace gpsum
