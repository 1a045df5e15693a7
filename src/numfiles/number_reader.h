// The number reader: takes the text of one number from an input stream and
// stores its value in an extended real.  A failure shows only in the stream
// state and in the target.
#pragma once

#include "numfiles/filestream.h"
#include "platform/extended.h"

namespace gpsum {

// On a good stream: skips white space, takes a sign, digits, a point and
// an exponent as far as they form a number, and stores its value in
// target.  The end of the data before any text sets eofbit and failbit and
// leaves target as it was; text with no digit stores +0 and sets failbit
// (and eofbit when the data ended there).  A stream with any state bit set
// reads nothing.
filestream& read_number(filestream& stream, extended& target);

// The same read where the unit rounds its operations to significand_bits
// (64, 53 or 24, the precision control in force): the reader's shortcuts
// that only 64 bits make exact are left out below 64.
filestream& read_number_at(filestream& stream, extended& target, int significand_bits);
inline filestream& read_number(filestream& stream, extended& target, int significand_bits) {
    return significand_bits == 64 ? read_number(stream, target) : read_number_at(stream, target, significand_bits);
}

}  // namespace gpsum
