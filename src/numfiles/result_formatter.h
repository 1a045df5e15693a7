// The result formatter: writes one extended real to an output stream as
// text, fixed notation from 0.0001 to just below 2^24 and scientific
// notation elsewhere, with trailing zeros dropped.
#pragma once

#include "numfiles/filestream.h"
#include "platform/extended.h"

#include <cstdint>

namespace gpsum {

enum class fp_class { negative, zero, positive };

// A value taken apart: mantissa × 10^exponent is its magnitude.
struct fpdecimal {
    std::int16_t exponent = 0;
    extended mantissa{};
    bool negative = false;
    bool zero = false;
};

// The text of a value at precision 6 is at most 15 characters (8 digits,
// the point, 6 decimals) and a NUL; the buffer leaves room to spare.
inline constexpr unsigned text_buffer_size = 60;

// The sign of a value, by the unit's comparisons with zero.
fp_class fpclass(extended value);
// The value as a mantissa in [1, 10) (0 for zero) and a power of ten, found
// by one estimate of the exponent from the binary one and one correction.
fpdecimal fpsplit(extended value);
// Adds half a unit of the k-th decimal after the mantissa's first digit
// (round_table(k)), and renormalises when that carries to 10; k outside 0
// to 20, or a zero mantissa, leaves d as it is.
void fpround(fpdecimal& d, std::int16_t k);
// Takes the mantissa's leading digit off: returns it, and leaves ten times
// what remains.
char fpdigit(fpdecimal& d);
// Both return the end of the text written into buffer, NUL-terminated.
char* fixed_digits(fpdecimal& d, char* buffer, int precision);
char* sci_digits(fpdecimal& d, char* buffer, int precision);
// Hands prefix (when given) and text to the stream, unless it already
// refuses them; a block the stream does not take in full sets badbit.
void put_padded(filestream& stream, const char* text, const char* prefix);

// The text of a value, the sign apart, and the form chosen.
struct formatted {
    char text[text_buffer_size] = {};
    bool negative = false;
    bool scientific = false;
};
// The value in fixed notation when its decimal exponent lies from -4 to
// precision, in scientific notation otherwise.
formatted format_extended(extended value, int precision);

// Formats the value at the stream's precision and hands the text to the
// stream, a minus sign first for a negative value.  shown, when given,
// receives the text, whether the stream took it or not.
filestream& put_extended(filestream& stream, extended value, formatted* shown = nullptr);

// Entry k of the rounding table: 0.5 × 10^-k rounded to a double and
// widened, for k from 0 to 20.
extended round_table(int k);

}  // namespace gpsum
