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

// How many text bytes text_read makes of a block the system gave it: those
// before its first Ctrl-Z that are no carriage return.
unsigned text_length(const unsigned char* block, unsigned length);

// Where a text byte lies in the file: the byte at file offset `offset`, or
// the end of the data there (a Ctrl-Z, the end of the file or a refused
// read).
struct raw_place {
    std::uint64_t offset = 0;
    int byte = -1;  // the file's byte there; -1 where the data ended without one
    bool ctrl_z = false;
};

// Reads the open handle from its position on, as text_read takes it, to the
// file byte that the text byte text_offset (counted from 0) came from.  The
// handle gets no end-of-data mark.
raw_place locate_text_byte(dos::file_services& files, std::int16_t handle, std::uint64_t text_offset);

}  // namespace gpsum
