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

}  // namespace gpsum
