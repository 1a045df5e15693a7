// Text-mode reading and writing of a handle.  Reading drops every carriage
// return and ends the data at the first Ctrl-Z; writing turns every line
// feed into a carriage return and a line feed and adds nothing.
#pragma once

#include "platform/dos_files.h"

#include <cstdint>

namespace gpsum {

// Delivers up to count bytes of text into buffer; 0 is the end of the data.
// At a Ctrl-Z the file position is moved back onto it and the handle keeps
// an end-of-data mark, so every later request delivers nothing.  The end of
// the file and a refused read are final too: the handle is marked, and the
// data is not spliced from what a later read might find.  read_error, when
// given, is set when the system refused a read.
unsigned text_read(dos::file_services& files, std::int16_t handle, unsigned char* buffer, unsigned count,
                   bool* read_error = nullptr);

// Writes count bytes with the line-feed translation.  Returns false when the
// system refuses a piece or accepts only part of one; what it accepted stays.
bool text_write(dos::file_services& files, std::int16_t handle, const unsigned char* bytes, unsigned count);

// Closes the handle and clears its end-of-data mark.
bool text_close(dos::file_services& files, std::int16_t handle);

}  // namespace gpsum
