// The number reader: takes the text of one number from an input stream and
// stores its value in an extended real.  A failure shows only in the stream
// state and in the target.
#pragma once

#include "numfiles/filestream.h"
#include "platform/extended.h"

namespace gpsum {

filestream& read_number(filestream& stream, extended& target);

// The same read with every digit through the two rounded steps of the
// rules, none gathered as an integer: what read_number is checked against.
filestream& read_number_per_step(filestream& stream, extended& target);

}  // namespace gpsum
