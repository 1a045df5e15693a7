// The arithmetic environment of the run: set up before it, shut down after
// a normal end.
#pragma once

#include <cstdint>

namespace gpsum {

// The default setting: every fault unmasked but underflow and precision,
// 64-bit precision, rounding to nearest, affine infinity.
inline constexpr std::uint16_t __default87 = 0x1330;
// Units of the 80387 generation and later run with the denormal-operand
// mask added.
inline constexpr std::uint16_t control_word_387 = __default87 | 0x0002;

// The control word loaded for the run on this build's arithmetic.
std::uint16_t run_control_word();

// Initialises the unit, installs the fault handler, loads the control word.
void fp_setup();
// Initialises the unit again and removes the fault handler.
void fp_shutdown();

// The fault handler: absorbs a denormal-operand report, and for any other
// pending fault calls __fperror with the lowest pending flag's index.
bool fp_fault_handler(std::uint16_t status, std::uint16_t control);

}  // namespace gpsum
