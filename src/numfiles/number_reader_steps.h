// The number reader with a choice of how the mantissa's digits are taken.
// Internal to the reader; declared here so that the tests can hold the
// gathered digits against the digits taken one by one.
#pragma once

#include "numfiles/filestream.h"
#include "platform/extended.h"

namespace gpsum {

// gathered: in integers while that is exact, read_number's way.  one_by_one:
// every digit through the two rounded steps of the rules.
enum class digit_taking { gathered, one_by_one };

// read_number, the mantissa's digits taken as `taking` says; the value,
// the flags raised, the stream state and the bytes taken are the same
// either way.
filestream& read_number_taking(filestream& stream, extended& target, digit_taking taking);

// read_number's way with a clean member, after the white space: true, with
// the value in value and the number taken, when the text at the stream's
// position is one (see number_reader.cpp); false, with nothing taken,
// otherwise.
bool take_clean_member(filestream& stream, extended& value);

}  // namespace gpsum
