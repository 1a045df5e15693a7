// The arithmetic environment of a run: the fault handler registered once
// for the process, and the unit readied before each run.
#pragma once

#include "progression/arithmetic_variant.h"

#include <cstdint>

namespace gpsum {

// The default setting: every fault unmasked but underflow and precision,
// 64-bit precision, rounding to nearest, affine infinity.
inline constexpr std::uint16_t default87 = 0x1330;
// Units of the 80387 generation and later run with the denormal-operand
// mask added.
inline constexpr std::uint16_t control_word_387 = default87 | 0x0002;

// The control word loaded for the run on this build's arithmetic; under a
// variant, with its precision control in place of 64 bits.
std::uint16_t run_control_word(arithmetic_variant variant = arithmetic_variant::program);

// Registers the fault handler for the process unless it already is; false
// when the system refused it.
bool fp_install();
// Readies this thread's unit for a run: registers empty, flags clear, the
// run's control word.
void fp_setup(arithmetic_variant variant = arithmetic_variant::program);
// Initialises the unit again and removes the fault handler.
void fp_shutdown();

// Decides a report of the unit: 0 when it is absorbed (a denormal operand,
// or nothing pending), else the fault index of the lowest pending flag.
int fp_fault_index(std::uint16_t status, std::uint16_t control);

}  // namespace gpsum
