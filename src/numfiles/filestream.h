// The file stream: the one type of gpsum's input and output streams.
#pragma once

#include "platform/dos_files.h"

#include <cstdint>

namespace gpsum {

// Stream state bits; an empty state is good.
inline constexpr std::uint16_t eofbit = 1;
inline constexpr std::uint16_t failbit = 2;
inline constexpr std::uint16_t badbit = 4;
inline constexpr std::uint16_t hardfail = 0x80;

// The byte a stream offers when its data has ended.
inline constexpr int end_of_data = -1;

struct filestream {
    // 4 bytes of put-back reserve ahead of the 512-byte data area: 516.
    static constexpr unsigned putback_size = 4;
    static constexpr unsigned data_size = 512;
    static constexpr unsigned buffer_size = putback_size + data_size;

    std::uint16_t state = 0;
    std::int16_t handle = -1;   // -1 while no file is open
    unsigned char* buffer;      // owned; freed by release
    dos::file_services* files;  // where the handle belongs; not owned

    // Reading area: the bytes read ahead, [get_pos, get_end).
    unsigned char* get_pos;
    unsigned char* get_end;
    // Writing area: the characters waiting, [data area, put_pos); not set
    // up until the first block after opening.
    unsigned char* put_pos = nullptr;

    std::uint32_t x_flags = 1;  // skip white space
    std::int16_t x_precision = 0;
    std::int16_t x_width = 0;
    char x_fill = ' ';

    explicit filestream(dos::file_services& services);
    ~filestream();  // release
    filestream(const filestream&) = delete;
    filestream& operator=(const filestream&) = delete;

    unsigned char* data() const { return buffer + putback_size; }
};

// Opens name for reading; the state is badbit when it cannot be opened.
// Returns the DOS error that refused it, error_not_enough_memory when the
// stream has no buffer, or error_none.
int open_for_reading(filestream& stream, const char* name);

// What opening a file for writing met.
struct write_opening {
    int error = dos::error_none;         // why the name was not opened, when the services said
    std::uint16_t found_attributes = 0;  // of the name as it was found, when it was there
    // The folder's interrupts are held from the truncation (or the
    // creation) on: the caller releases them after the close.
    bool holding = false;
};
// Creates or truncates name for writing; the state is badbit when that
// fails.  With hold_interrupts, the folder policy's interrupt hold is taken
// before the file is emptied or made, and given back here when it is not
// opened after all.
write_opening create_for_writing(filestream& stream, const char* name, bool hold_interrupts = false);

// Refills the reading area by one text-mode read; false at the end of data.
bool refill(filestream& stream);

// The current byte, refilling the reading area when it is exhausted, or
// end_of_data.
inline int current_byte(filestream& stream) {
    if (stream.get_pos == stream.get_end && !refill(stream)) return end_of_data;
    return *stream.get_pos;
}

// Takes bytes while they are white space (tab, line feed, vertical tab,
// form feed, carriage return, blank); returns the byte that stopped it.
int skip_white_space(filestream& stream);
// Takes the current byte; current_byte must have offered one.
inline void take_byte(filestream& stream) { ++stream.get_pos; }

// Hands a block of characters to the writing area; returns how many it took.
unsigned put_block(filestream& stream, const char* chars, unsigned count);

// Writes out the waiting characters; false when the file did not take them
// all or no file is open.
bool flush(filestream& stream);

// What a close met; both false for a stream with no file open.
struct closing {
    bool write_failed = false;  // the waiting characters did not all reach the file
    bool close_failed = false;  // the system refused the close
};
// Flushes and closes the file.  Success clears the state but hardfail;
// failure adds failbit.
closing close(filestream& stream);

// Closes the file if one is still open and frees the buffer.
void release(filestream& stream);

}  // namespace gpsum
