// The number reader's way with a clean member.  Internal to the reader;
// declared here so that the tests can see which texts take it.
#pragma once

#include "numfiles/filestream.h"
#include "platform/extended.h"

namespace gpsum {

// read_number's way with a clean member, after the white space: true, with
// the value in value and the number taken, when the text at the stream's
// position is one (see number_reader.cpp); false, with nothing taken,
// otherwise.
bool take_clean_member(filestream& stream, extended& value);

}  // namespace gpsum
