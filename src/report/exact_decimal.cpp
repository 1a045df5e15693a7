/*
 * Writes an extended real as its exact decimal digits, in whole-number arithmetic on limbs of nine
 * digits, so that no rounding enters. exact_decimal splits the mantissa into limbs, multiplies
 * them by powers of 2 or of 5 and then places the point. short_decimal works on that text, not on
 * the number, to bring it to a readable length. The functions at the end print the raw bits as
 * zero-padded hexadecimal.
 */
#include "report/exact_decimal.h"

#include <cstdint>
#include <cstdio>
#include <vector>

namespace gpsum::cli {

namespace {

// A non-negative integer in base 10^9, least significant limb first.
using big = std::vector<std::uint32_t>;
constexpr std::uint32_t limb_base = 1000000000u;

// 64 bits hold a limb times the largest factor used here, 5^13 = 1220703125, plus the carry. That
// factor is above limb_base, so the last carry can be too, and the closing loop may add two limbs.
void multiply(big& n, std::uint32_t factor) {
    std::uint64_t carry = 0;
    for (std::uint32_t& limb : n) {
        std::uint64_t v = std::uint64_t{limb} * factor + carry;
        limb = static_cast<std::uint32_t>(v % limb_base);
        carry = v / limb_base;
    }
    while (carry != 0) {
        n.push_back(static_cast<std::uint32_t>(carry % limb_base));
        carry /= limb_base;
    }
}

// No leading zeros: the top limb is never 0 (see exact_decimal).
std::string digits_of(const big& n) {
    std::string s = std::to_string(n.empty() ? 0 : n.back());
    // The limbs below the top one are padded to nine digits: {5, 1} gives "1000000005", where
    // unpadded limbs would give "15".
    for (std::size_t i = n.size() - 1; i-- > 0;) {
        char part[16];
        std::snprintf(part, sizeof part, "%09u", static_cast<unsigned>(n[i]));
        s += part;
    }
    return s;
}

}  // namespace

std::string exact_decimal(extended x) {
    bool negative = ext_sign(x);
    int field = ext_biased_exponent(x);
    std::uint64_t mantissa = ext_mantissa(x);
    std::string sign = negative ? "-" : "";
    if (field == ext_exponent_mask) {
        // The shift drops the mantissa's explicit integer bit, so that the fraction bits alone
        // tell an infinity from a NaN.
        if ((mantissa << 1) == 0) return sign + "infinity";
        return sign + "NaN";
    }
    // Zero must leave here: the loop that strips zero top limbs relies on finding one that is not
    // 0.
    if (mantissa == 0) return sign + "0";
    // value = mantissa × 2^e
    int e = (field == 0 ? 1 : field) - ext_bias - 63;
    big n;
    n.push_back(static_cast<std::uint32_t>(mantissa % limb_base));
    n.push_back(static_cast<std::uint32_t>(mantissa / limb_base % limb_base));
    n.push_back(static_cast<std::uint32_t>(mantissa / limb_base / limb_base));
    // A denormal's mantissa may leave the top limbs 0; a limb is added
    // later only for a carry, so none is 0 after this.
    while (n.back() == 0) n.pop_back();
    if (e >= 0) {
        for (int k = e; k > 0; k -= 29) multiply(n, 1u << (k < 29 ? k : 29));
        return sign + digits_of(n);
    }
    // mantissa / 2^k = mantissa × 5^k / 10^k
    int k = -e;
    // 5^13 is the largest power of 5 that fits 32 bits. For k = 58 the factors are 5^13 four
    // times, then 5^6.
    for (int left = k; left > 0; left -= 13) {
        std::uint32_t factor = 1;
        for (int i = 0; i < (left < 13 ? left : 13); ++i) factor *= 5;
        multiply(n, factor);
    }
    std::string d = digits_of(n);
    auto places = static_cast<std::size_t>(k);
    // The last k digits of d are the fraction. 0.0625 has k = 67 and only 66 digits in d, so one
    // zero goes in front.
    std::string whole, fraction;
    if (d.size() > places) {
        whole = d.substr(0, d.size() - places);
        fraction = d.substr(d.size() - places);
    } else {
        whole = "0";
        fraction = std::string(places - d.size(), '0') + d;
    }
    while (!fraction.empty() && fraction.back() == '0') fraction.pop_back();
    return sign + whole + (fraction.empty() ? "" : "." + fraction);
}

std::string short_decimal(extended x, std::size_t digits) {
    std::string s = exact_decimal(x);
    std::string sign = !s.empty() && s[0] == '-' ? "-" : "";
    std::string body = s.substr(sign.size());
    if (body.empty() || body[0] < '0' || body[0] > '9') return s;
    std::size_t point = body.find('.');
    std::string whole = body.substr(0, point);
    std::string fraction = point == std::string::npos ? "" : body.substr(point + 1);
    // All digits, and the power of ten of the first significant one.
    std::string all = whole + fraction;
    std::size_t first = all.find_first_not_of('0');
    if (first == std::string::npos) return s;
    long exponent = static_cast<long>(whole.size()) - 1 - static_cast<long>(first);
    std::string significant = all.substr(first);
    while (!significant.empty() && significant.back() == '0') significant.pop_back();
    if (significant.size() <= digits && s.size() <= 40) return s;
    bool cut = significant.size() > digits;
    // Digits are cut off, not rounded: 0.0625 at 2 digits becomes "6.2...e-2".
    if (cut) significant.resize(digits);
    std::string out = sign + significant.substr(0, 1);
    if (significant.size() > 1) out += "." + significant.substr(1);
    if (cut) out += "...";
    char power[16];
    std::snprintf(power, sizeof power, "e%+ld", exponent);
    return out + power;
}

std::string field_bits(extended x) {
    char text[8];
    std::snprintf(text, sizeof text, "0x%04X", static_cast<unsigned>(ext_field(x)));
    return text;
}

std::string mantissa_bits(extended x) {
    char text[24];
    std::snprintf(text, sizeof text, "0x%016llX", static_cast<unsigned long long>(ext_mantissa(x)));
    return text;
}

std::string bit_pattern(extended x) { return field_bits(x) + " " + mantissa_bits(x); }

std::string bit_pattern(single x) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(x.bits));
    return text;
}

}  // namespace gpsum::cli
