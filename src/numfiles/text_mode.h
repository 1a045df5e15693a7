// Text-mode reading and writing of a handle.  Reading drops every carriage
// return and ends the data at the first Ctrl-Z; writing turns every line
// feed into a carriage return and a line feed and adds nothing.
#pragma once

#include <cstdint>

namespace gpsum {

// Delivers up to count bytes of text into buffer; 0 is the end of the data.
// At a Ctrl-Z the file position is moved back onto it and the handle keeps
// an end-of-data mark, so every later request delivers nothing.
unsigned text_read(std::int16_t handle, unsigned char* buffer, unsigned count);

// Writes count bytes with the line-feed translation.  Returns false when the
// system refuses a piece or accepts only part of one; what it accepted stays.
bool text_write(std::int16_t handle, const unsigned char* bytes, unsigned count);

// Closes the handle and clears its end-of-data mark.
bool text_close(std::int16_t handle);

}  // namespace gpsum
