#include "report/diagnosis.h"

#include "report/exact_decimal.h"

#include <algorithm>
#include <string>

namespace gpsum::cli {

namespace {

// A decimal number as written: ±digits × 10^exponent, the digits with no
// leading zeros ("" for zero) and the trailing ones kept, since they are
// shown.
struct decimal {
    bool negative = false;
    std::string digits;
    std::int64_t exponent = 0;
    // One past the place of the leading digit: |value| < 10^lead.
    std::int64_t lead() const { return exponent + static_cast<std::int64_t>(digits.size()); }
};

// Past this an exponent only makes a number no result comes near: the
// exact decimal of an extended real has its digits between 10^4933 and
// 10^-16446.
constexpr std::int64_t exponent_bound = 100000;

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Reads text wholly as a number; false when it is not one.
bool read_decimal(std::string_view text, decimal& d) {
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) d.negative = text[i++] == '-';
    bool any = false, point = false;
    std::int64_t fraction = 0;
    for (; i < text.size(); ++i) {
        if (text[i] == '.' && !point) {
            point = true;
            continue;
        }
        if (!is_digit(text[i])) break;
        any = true;
        if (point) ++fraction;
        if (!d.digits.empty() || text[i] != '0') d.digits += text[i];
    }
    if (!any) return false;
    std::int64_t power = 0;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        bool below = false;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) below = text[i++] == '-';
        if (i == text.size()) return false;
        for (; i < text.size() && is_digit(text[i]); ++i)
            power = std::min(power * 10 + (text[i] - '0'), exponent_bound);
        if (below) power = -power;
    }
    d.exponent = power - fraction;
    return i == text.size();
}

// Digit strings as non-negative integers, the most significant first.
std::string without_leading_zeros(std::string s) {
    std::size_t first = s.find_first_not_of('0');
    return first == std::string::npos ? std::string() : s.substr(first);
}

int compare(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
    return a.compare(b) < 0 ? -1 : (a == b ? 0 : 1);
}

std::string add(const std::string& a, const std::string& b) {
    std::string sum;
    int carry = 0;
    for (std::size_t i = 0; i < std::max(a.size(), b.size()) || carry != 0; ++i) {
        int v = carry + (i < a.size() ? a[a.size() - 1 - i] - '0' : 0) + (i < b.size() ? b[b.size() - 1 - i] - '0' : 0);
        sum += static_cast<char>('0' + v % 10);
        carry = v / 10;
    }
    std::reverse(sum.begin(), sum.end());
    return without_leading_zeros(sum);
}

// a - b, a not less than b.
std::string subtract(const std::string& a, const std::string& b) {
    std::string difference;
    int borrow = 0;
    for (std::size_t i = 0; i < a.size(); ++i) {
        int v = (a[a.size() - 1 - i] - '0') - borrow - (i < b.size() ? b[b.size() - 1 - i] - '0' : 0);
        borrow = v < 0 ? 1 : 0;
        difference += static_cast<char>('0' + (v + 10) % 10);
    }
    std::reverse(difference.begin(), difference.end());
    return without_leading_zeros(difference);
}

// The digits of d at a lower exponent: zeros appended.
std::string scaled(const decimal& d, std::int64_t exponent) {
    if (d.digits.empty()) return {};
    return d.digits + std::string(static_cast<std::size_t>(d.exponent - exponent), '0');
}

// |v - shown| <= 10^shown.exponent / 2, shown's exponent being the place
// of its last digit as written.
bool within_half_unit(const decimal& v, const decimal& shown) {
    bool v_zero = v.digits.empty(), shown_zero = shown.digits.empty();
    if (v_zero) return shown_zero;
    // Orders of magnitude apart (or a unit above v itself): no rounding
    // joins them, and the integers below would be needlessly long.
    if (!shown_zero && (shown.lead() > v.lead() + 1 || shown.lead() < v.lead() - 1)) return false;
    if (shown.exponent > v.lead()) return true;  // |v| < 10^(e-1), below half a unit
    // A zero shown to a place at or below v's last digit is off by all of v.
    if (shown_zero && shown.exponent <= v.exponent) return false;
    std::int64_t low = std::min(v.exponent, shown.exponent);
    std::string a = scaled(v, low), b = scaled(shown, low);
    std::string distance;
    if (v.negative == shown.negative || shown_zero) distance = compare(a, b) >= 0 ? subtract(a, b) : subtract(b, a);
    else distance = add(a, b);
    std::string unit = "1" + std::string(static_cast<std::size_t>(shown.exponent - low), '0');
    return compare(add(distance, distance), unit) <= 0;
}

// Two numbers equal as values, however many zeros either shows.
bool equal_values(decimal a, decimal b) {
    for (decimal* d : {&a, &b}) {
        while (!d->digits.empty() && d->digits.back() == '0') {
            d->digits.pop_back();
            ++d->exponent;
        }
        if (d->digits.empty()) *d = decimal{};
    }
    return a.negative == b.negative && a.digits == b.digits && a.exponent == b.exponent;
}

bool ends_a_line(std::string_view found, std::string_view expected) {
    if (found.size() <= expected.size() || found.substr(0, expected.size()) != expected) return false;
    std::string_view after = found.substr(expected.size());
    return after == "\r\n" || after == "\n" || after == "\x1a";
}

}  // namespace

bool same_number(std::string_view text, extended value, std::string_view run_text) {
    decimal shown;
    if (!read_decimal(text, shown)) return false;
    decimal run;
    if (read_decimal(run_text, run) && equal_values(shown, run)) return true;
    decimal exact;
    // An infinity or a NaN has no digits to hold the text against.
    return read_decimal(exact_decimal(value), exact) && within_half_unit(exact, shown);
}

namespace {

// Bytes a run can have written: a result's text is at most 31 bytes of
// digits, signs, a point and an exponent marker.  Anything else no variant
// makes, and is not worth a run.
bool could_be_result(std::string_view bytes) {
    if (bytes.empty() || bytes.size() >= 32) return false;
    return std::all_of(bytes.begin(), bytes.end(),
                       [](char c) { return is_digit(c) || c == '-' || c == '+' || c == '.' || c == 'e'; });
}

}  // namespace

diagnosis diagnose(const mismatch_facts& f) {
    if (f.found_size != static_cast<std::int64_t>(f.found.size())) return diagnosis::none;
    if (f.maker != nullptr && could_be_result(f.found)) {
        std::string bytes;
        for (diagnosis d : {diagnosis::precision_53, diagnosis::precision_24, diagnosis::extended_powers})
            if (f.maker->remake(variant_of(d), bytes) && bytes == f.found) return d;
    }
    if (same_number(f.found, f.value, f.expected)) return diagnosis::text_form;
    if (ends_a_line(f.found, f.expected)) return diagnosis::line_end;
    if (f.found.empty()) return diagnosis::empty;
    if (f.times_known && f.input_newer) return diagnosis::input_newer;
    return diagnosis::none;
}

const char* diagnosis_name(diagnosis d) {
    switch (d) {
    case diagnosis::none: break;
    case diagnosis::precision_53: return "precision_53";
    case diagnosis::precision_24: return "precision_24";
    case diagnosis::extended_powers: return "extended_powers";
    case diagnosis::text_form: return "text_form";
    case diagnosis::line_end: return "line_end";
    case diagnosis::empty: return "empty";
    case diagnosis::input_newer: return "input_newer";
    }
    return nullptr;
}

diagnosis diagnosis_named(std::string_view name) {
    for (diagnosis d : {diagnosis::precision_53, diagnosis::precision_24, diagnosis::extended_powers,
                        diagnosis::text_form, diagnosis::line_end, diagnosis::empty, diagnosis::input_newer})
        if (name == diagnosis_name(d)) return d;
    return diagnosis::none;
}

std::string diagnosis_words(diagnosis d, std::string_view input_name, std::string_view output_name) {
    switch (d) {
    case diagnosis::none: break;
    case diagnosis::precision_53:
    case diagnosis::precision_24:
    case diagnosis::extended_powers: return variant_words(variant_of(d));
    case diagnosis::text_form: return "the same number written another way, to the digits it shows";
    case diagnosis::line_end: return "the same result with a line end or an end-of-file mark after it";
    case diagnosis::empty: return "an empty file, as a write cut short leaves it";
    case diagnosis::input_newer: return std::string(input_name) + " was modified after " + std::string(output_name);
    }
    return {};
}

const char* variant_words(arithmetic_variant v) {
    switch (v) {
    case arithmetic_variant::program: break;
    case arithmetic_variant::precision_53: return "as made with 53-bit precision";
    case arithmetic_variant::precision_24: return "as made with 24-bit precision";
    case arithmetic_variant::extended_powers: return "as made with the powers kept extended";
    }
    return "";
}

arithmetic_variant variant_of(diagnosis d) {
    switch (d) {
    case diagnosis::precision_53: return arithmetic_variant::precision_53;
    case diagnosis::precision_24: return arithmetic_variant::precision_24;
    case diagnosis::extended_powers: return arithmetic_variant::extended_powers;
    default: return arithmetic_variant::program;
    }
}

diagnosis diagnosis_of(arithmetic_variant v) {
    switch (v) {
    case arithmetic_variant::program: break;
    case arithmetic_variant::precision_53: return diagnosis::precision_53;
    case arithmetic_variant::precision_24: return diagnosis::precision_24;
    case arithmetic_variant::extended_powers: return diagnosis::extended_powers;
    }
    return diagnosis::none;
}

}  // namespace gpsum::cli
