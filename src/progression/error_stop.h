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
    {0x81, "Domain"},      {0x82, "Denormal"},  {0x83, "Divide by 0"},
    {0x84, "Overflow"},    {0x85, "Underflow"}, {0x86, "Partial loss of precision"},
    {0x87, "Stack fault"},
};

inline constexpr int error_stop_status = 3;

// What an error stop leaves: its fault and the exact bytes of its two lines,
// "Floating point error: <message>." and "Abnormal program termination",
// each ending in CR LF, as the text-mode standard error receives them.
struct stop_report {
    int fault_index = 0;  // 0: no stop
    // The first line's length within lines: it goes out in a write of its
    // own, the second line in one more.
    unsigned first_length = 0;
    unsigned length = 0;
    char lines[80] = {};
    const char* message() const { return fault_index > 0 ? fault_table[fault_index - 1].message : nullptr; }
};

// The report of a stop for a fault index from 1 to 7.
stop_report make_stop_report(int fault_index);

// The stop of a fault with index 1 to 7.  Inside a run it leaves for the
// thread's recovery point, which reports it to run's caller; outside one it
// writes the two lines to the standard error and ends the process with
// status 3.  Only async-signal-safe calls: it runs inside the fault handler.
[[noreturn]] void fperror(int fault_index);

// Writes the report's two lines to the process's standard error, as the stop
// of a bare run does: the fault line, then the abnormal-end line in one
// write.  false when they could not be written in full.
bool write_stop_lines(const stop_report& report);

}  // namespace gpsum
