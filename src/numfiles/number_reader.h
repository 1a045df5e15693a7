// The number reader: takes the text of one number from an input stream and
// stores its value in an extended real.  A failure shows only in the stream
// state and in the target.
#pragma once

#include "numfiles/filestream.h"
#include "platform/extended.h"

namespace gpsum {

filestream& read_number(filestream& stream, extended& target);

}  // namespace gpsum
