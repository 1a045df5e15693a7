// The exact decimal value of an extended real, for a person to read.
#pragma once

#include "platform/extended_bits.h"

#include <string>

namespace gpsum::cli {

// Every digit of the value (an extended real is a finite binary fraction,
// so its decimal expansion ends); NaNs and infinities by name.
std::string exact_decimal(extended x);

// The same, cut to at most `digits` significant digits with "..." after
// them when it is longer: 21 digits tell any two extended reals apart.
std::string short_decimal(extended x, std::size_t digits = 21);

// The bit pattern: "0x4004 0xF800000000000000" (field, mantissa), and
// each half of it.
std::string bit_pattern(extended x);
std::string field_bits(extended x);
std::string mantissa_bits(extended x);
std::string bit_pattern(single x);

}  // namespace gpsum::cli
