// The reference the number reader is checked against.
#pragma once

#include "numfiles/filestream.h"
#include "platform/extended.h"

namespace gpsum {

// read_number with every digit through the two rounded steps of the rules,
// none gathered as an integer.
filestream& read_number_per_step(filestream& stream, extended& target);

}  // namespace gpsum
