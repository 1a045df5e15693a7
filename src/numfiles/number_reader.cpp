#include "numfiles/number_reader.h"

#include "numfiles/digit_words.h"
#include "numfiles/number_reader_steps.h"
#include "numfiles/power_of_ten.h"
#include "platform/fpu.h"
#include "platform/round_half_even.h"

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <cstring>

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

// An integer below 2^64 as the extended real of the same value: no
// rounding, no operation of the unit.  0 is +0, as 0 × 10 + 0 is.
extended exact_from_u64(std::uint64_t v) {
    if (v == 0) return positive_zero;
    int lead = __builtin_clzll(v);
    return ext_from_bits(static_cast<std::uint16_t>(ext_bias + 63 - lead), v << lead);
}

// mantissa × 10 + d: the product is rounded, then the sum.
void add_digit(conversion& c, int digit) {
    assert(digit >= 0 && digit < 10);
    c.mantissa = ext_add(ext_mul(c.mantissa, ext_ten), digit_values[digit]);
}

// The leading digits as an integer.  While the digits so far form an
// integer m with 10 m + d below 2^64, the two rounded steps of add_digit
// are exact: 10 m and 10 m + d are integers of at most 64 bits, which the
// extended format holds exactly, so neither step rounds and neither raises
// a flag (no operand is a denormal, nothing is inexact, nothing is near the
// range's ends).  Those digits are gathered in an integer.
//
// The digits after them are still taken in integers, as the two rounded
// steps themselves: the mantissa is sig 2^e (sig normalized, 64 bits),
// 10 sig is rounded to 64 bits to nearest, ties to even, and d added to
// that and rounded the same way, which is what the unit does.  The only
// flag either step can raise, far from both ends of the range, is
// precision, masked and sticky, so it is raised once, on the unit, when the
// mantissa is made and any step was inexact.  A sum that would carry out
// of 64 bits, and any mantissa past 2^16000 (overflow comes at 2^16384),
// leave the digits from there to add_digit, as the rules have it.
//
// At a precision p below 64 the same holds of the integer while 10 m + d
// stays below 2^p, which is then exactly_below; there is no wide phase,
// whose rounding is the 64 bits'.
struct digit_gatherer {
    enum class phase { whole, wide, rounded };
    phase at = phase::whole;
    std::uint64_t exactly_below = 0;  // 0: 64 bits
    std::uint64_t whole = 0;
    std::uint64_t sig = 0;  // the mantissa is sig 2^e, in the wide phase
    std::int32_t e = 0;
    bool inexact = false;

    [[gnu::always_inline]] void add(conversion& c, int digit) {
        // 10 whole + d <= 2^64 - 1 = 10 (2^64 - 1) / 10 + 5, without a division.
        constexpr std::uint64_t tenth = ~std::uint64_t{0} / 10;
        constexpr std::uint64_t last = ~std::uint64_t{0} % 10;
        auto d = static_cast<std::uint64_t>(digit);
        if (at == phase::whole && exactly_below != 0) {
            // whole is below 2^p / 10 here: 10 whole + d does not wrap.
            if (whole * 10 + d < exactly_below) {
                whole = whole * 10 + d;
                return;
            }
            settle(c);
        }
        if (at == phase::whole) {
            if (whole < tenth || (whole == tenth && d <= last)) {
                whole = whole * 10 + d;
                return;
            }
            // whole is at least 2^64 / 10 here, so not 0.
            int lead = __builtin_clzll(whole);
            sig = whole << lead;
            e = -lead;
            at = phase::wide;
        }
        if (at == phase::wide) {
            if (wide_step(d)) return;
            settle(c);
        }
        add_digit(c, digit);
    }

    // sig 2^e := R64(R64(10 sig 2^e) + d), or false, with nothing changed,
    // where the unit must take the digit.
    bool wide_step(std::uint64_t d) {
        constexpr std::int32_t farthest = 16000;
        // 10 sig = high 2^32 + low, with high below 2^36; it lies in
        // [2^66, 2^68), so 3 or 4 bits go.  Written without branches where
        // the data decides: these steps come once a number.
        std::uint64_t lo = (sig & 0xFFFFFFFFu) * 10;
        std::uint64_t high = (sig >> 32) * 10 + (lo >> 32);
        std::uint64_t low = lo & 0xFFFFFFFFu;
        int shift = 3 + static_cast<int>(high >> 35);
        std::uint64_t kept = (high << (32 - shift)) | (low >> shift);
        std::uint64_t rest = low & ((std::uint64_t{1} << shift) - 1);
        std::uint64_t half = std::uint64_t{1} << (shift - 1);
        std::int32_t e1 = e + shift;
        bool step_inexact = rest != 0;
        kept += half_even_rounds_up(kept, rest, half) ? 1u : 0u;
        if (kept == 0) {  // rounded up to 2^64: the next binade, exactly
            kept = std::uint64_t{1} << 63;
            ++e1;
        }
        if (e1 > farthest) return false;
        // + d, with d below 16 and the ulp 2^e1, e1 >= 0 (the mantissa is at
        // least 2^64 by now): d = q ulps + r.  An ulp of 2^63 or more leaves
        // all of d below half of it, as 2^63 does.
        int u = e1 < 63 ? e1 : 63;
        std::uint64_t q = d >> u;
        std::uint64_t r = d & ((std::uint64_t{1} << u) - 1);
        std::uint64_t ulp_half = (std::uint64_t{1} << u) >> 1;  // 0 for an ulp of 1, where r is 0
        std::uint64_t sum = kept + q + (half_even_rounds_up(kept + q, r, ulp_half) ? 1u : 0u);
        if (sum < kept) return false;  // carried out of 64 bits
        sig = sum;
        e = e1;
        inexact = inexact || step_inexact || r != 0;
        return true;
    }

    // The mantissa from the digits gathered, as the rounded steps would
    // have made it.
    void settle(conversion& c) {
        if (at == phase::whole) c.mantissa = exact_from_u64(whole);
        if (at == phase::wide) {
            c.mantissa = ext_from_bits(static_cast<std::uint16_t>(ext_bias + 63 + e), sig);
            if (inexact) fpu_raise_inexact();
        }
        at = phase::rounded;
    }
};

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
        while (is_digit(byte = current_byte(stream))) {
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

// A clean member: an optional sign, 1 to 20 digits and then a byte that is
// neither a digit, a point nor an exponent marker, all in the reading
// area.  The digits and the byte after them are taken as three words, from
// a copy padded with zero bytes (no digits) where the area holds fewer
// than 24 bytes from the first digit.  Its value is stored in value and
// its bytes taken, as
// the literal steps of read_number_as would; false, with nothing taken and
// nothing stored, for any other text.
//
// Why the bits are the same.  On such a text the literal steps take the
// sign, then every digit into the gatherer, then stop at the byte after
// them: it is in the reading area, so no refill is asked for, and it
// starts no fraction and no exponent.  The decimal exponent stays 0, so
// scaled_value returns the mantissa as settle made it, and the sign is
// applied by ext_neg.  Here the same happens, but for how the first 19
// digits reach the gatherer: the literal steps add them to its integer one
// by one or eight at a time, always exactly, since 10^19 - 1 is below
// 2^64 - 1; here their integer is made from three words at once, and is
// the same integer.  A 20th digit goes through the gatherer's own add,
// which alone decides whether it stays exact or takes the rounded steps
// (and raises precision in settle), as it does for the literal steps.  The
// stream is left at the same byte, with the same state, and the file
// services were asked for nothing either way.
[[gnu::always_inline]] inline bool clean_member(filestream& stream, extended& value) {
    unsigned char* q = stream.get_pos;
    bool negative = *q == '-';
    if (is_sign(*q)) ++q;
    std::ptrdiff_t room = stream.get_end - q;
    const unsigned char* text = q;
    unsigned char padded[24];
    if (room < 24) {
        if (room <= 0) return false;
        std::memset(padded, 0, sizeof padded);
        std::memcpy(padded, q, static_cast<std::size_t>(room));
        text = padded;
    }
    std::uint64_t w0 = eight_bytes(text);
    std::uint64_t w1 = eight_bytes(text + 8);
    std::uint64_t w2 = eight_bytes(text + 16);
    int n0 = leading_digits(w0);
    int count = n0 < 8 ? n0 : 8 + leading_digits(w1);
    if (count == 16) count += leading_digits(w2);
    // The byte after the digits must be in the area: the literal steps
    // would refill to see it.
    if (count == 0 || count > 20 || count >= room) return false;
    int after = text[count];
    if (after == '.' || is_exponent_marker(after)) return false;
    digit_gatherer digits;
    if (count <= 8) {
        digits.whole = value_of_first(w0, count);
    } else if (count <= 16) {
        static constexpr std::uint64_t scale[9] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000};
        digits.whole = value_of_eight(w0) * scale[count - 8] + value_of_first(w1, count - 8);
    } else {
        static constexpr std::uint64_t scale[4] = {1, 10, 100, 1000};
        int third = count < 20 ? count - 16 : 3;  // the 20th digit is the gatherer's
        digits.whole = (value_of_eight(w0) * 100000000 + value_of_eight(w1)) * scale[third] + value_of_first(w2, third);
    }
    conversion c;
    if (count == 20) digits.add(c, text[19] - '0');
    digits.settle(c);
    extended v = negative ? ext_neg(c.mantissa) : c.mantissa;
    // Field by field, as read_number_as stores.
    value.mantissa = v.mantissa;
    value.field = v.field;
    stream.get_pos = q + count;
    return true;
}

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
    extended value = scaled_value(c);
    if (c.negative) value = ext_neg(value);
    // Field by field: a copy of the whole would load the padding too, over
    // two smaller stores that the load cannot be forwarded from.
    target.mantissa = value.mantissa;
    target.field = value.field;
    return stream;
}

bool take_clean_member(filestream& stream, extended& value) { return clean_member(stream, value); }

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
