// What the fuzz targets share: a directory of their own to work in, the
// arithmetic environment set up afresh for each input, and the catch for
// the error stop, which in these builds returns to the harness.
#pragma once

#include <csetjmp>
#include <cstddef>
#include <cstdint>
#include <string>

namespace gpsum_fuzz {

// Where error_stop_end jumps; armed by each input before it runs.
extern sigjmp_buf stop_point;
extern bool stop_armed;

// Changes, once, into a fresh temporary directory.
void enter_work_dir();

// Writes bytes to name in the work directory.
void write_file(const char* name, const std::uint8_t* data, std::size_t size);
std::string read_file(const char* name);

// Aborts the fuzzer with a message: a property does not hold.
[[noreturn]] void violated(const char* what);

}  // namespace gpsum_fuzz

// Runs body with the error stop caught: true when it ended in the stop.
#define GPSUM_FUZZ_CATCH_STOP() (sigsetjmp(gpsum_fuzz::stop_point, 1) != 0)
