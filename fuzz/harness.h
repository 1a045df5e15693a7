// What the fuzz targets share: the in-memory file services, the arithmetic
// environment readied for each input, and a catch for the error stop, which
// leaves for the recovery point armed here.
#pragma once

#include "support/memory_files.h"
#include "progression/recovery.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace gpsum_fuzz {

extern gpsum::recovery_point stop_point;

// Registers the fault handler once and readies the unit.
void ready_unit();

// Aborts the fuzzer with a message: a property does not hold.
[[noreturn]] void violated(const char* what);

}  // namespace gpsum_fuzz

// True when the code after it ended in an error stop (reached a second time,
// by the jump).  The point stays armed until GPSUM_FUZZ_END_CATCH.
#define GPSUM_FUZZ_CATCH_STOP() \
    (gpsum::arm_recovery(gpsum_fuzz::stop_point), GPSUM_RECOVERY_SET(gpsum_fuzz::stop_point.buffer) != 0)
#define GPSUM_FUZZ_END_CATCH() gpsum::disarm_recovery(gpsum_fuzz::stop_point)
