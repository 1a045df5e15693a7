// The number reader's steps on the digits of a number: the integer they
// gather while that is exact, and the clean member taken in words.
// Internal to the reader (number_reader.cpp); in a header so that the
// tests take the same steps against the literal ones.
#pragma once

#include "numfiles/digit_words.h"
#include "numfiles/filestream.h"
#include "platform/extended.h"
#include "platform/fpu.h"
#include "platform/round_half_even.h"

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace gpsum::reader_steps {

inline constexpr extended positive_zero = ext_from_bits(0x0000, 0);

inline bool is_digit(int c) { return c >= '0' && c <= '9'; }
inline bool is_sign(int c) { return c == '+' || c == '-'; }
inline bool is_exponent_marker(int c) { return c == 'e' || c == 'E'; }

struct conversion {
    extended mantissa = positive_zero;
    std::int32_t decimal_exponent = 0;
    bool digits_seen = false;
    bool negative = false;
};

// The digits 0 to 9 as extended reals, as loading them would give.
inline constexpr extended digit_values[10] = {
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
inline extended exact_from_u64(std::uint64_t v) {
    if (v == 0) return positive_zero;
    int lead = __builtin_clzll(v);
    return ext_from_bits(static_cast<std::uint16_t>(ext_bias + 63 - lead), v << lead);
}

// mantissa × 10 + d: the product is rounded, then the sum.
inline void add_digit(conversion& c, int digit) {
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

}  // namespace gpsum::reader_steps
