// The error stop: the fault line, the abnormal-end line, status 3.
#pragma once

#include <cstdint>

namespace gpsum {

struct fault_entry {
    std::uint16_t code;  // what a floating-point signal handler would be given
    const char* message;
};

// Indexed by fault index - 1, which is the flag bit.
inline constexpr fault_entry fault_table[7] = {
    {0x81, "Domain"},
    {0x82, "Denormal"},
    {0x83, "Divide by 0"},
    {0x84, "Overflow"},
    {0x85, "Underflow"},
    {0x86, "Partial loss of precision"},
    {0x87, "Stack fault"},
};

// Writes "Floating point error: <message>." and a line end to the standard
// error handle, then ends through _abort.  fault_index runs from 1 to 7.
[[noreturn]] void __fperror(int fault_index);

// Writes "Abnormal program termination" and a line end in one write, then
// ends the process with status 3: nothing is flushed and no end procedure
// runs.  Only async-signal-safe calls: it runs inside the fault handler.
[[noreturn]] void _abort();

// The last step of the error stop: ends the process with the status.  The
// program's own definition ends it at once; a fuzzing harness links one of
// its own in its place, which returns to the harness instead.
[[noreturn]] void error_stop_end(int status);

}  // namespace gpsum
