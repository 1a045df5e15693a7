// The arithmetic unit's state: control word, exception flags and the report
// of unmasked conditions.  Implemented by the x87 backend over the real unit
// and by the software backend over its own words.
#pragma once

#include <cstdint>

namespace gpsum {

// Exception flags, bits 0-6 of the status word; the same bits in the control
// word are the masks.
inline constexpr std::uint16_t fpu_invalid = 0x01;
inline constexpr std::uint16_t fpu_denormal = 0x02;
inline constexpr std::uint16_t fpu_zero_divide = 0x04;
inline constexpr std::uint16_t fpu_overflow = 0x08;
inline constexpr std::uint16_t fpu_underflow = 0x10;
inline constexpr std::uint16_t fpu_inexact = 0x20;
inline constexpr std::uint16_t fpu_stack_fault = 0x40;
inline constexpr std::uint16_t fpu_flag_bits = 0x7F;

// Called with the status and control words when an unmasked condition is
// reported.  Returning true absorbs the report and the run goes on; a handler
// that does not absorb it must not return.
using fpu_fault_handler = bool (*)(std::uint16_t status, std::uint16_t control);

// Empties the registers and clears every flag; the control word becomes the
// unit's own reset value.
void fpu_init();
void fpu_set_control(std::uint16_t control);
std::uint16_t fpu_control();
void fpu_clear_flags();

void fpu_install_fault_handler(fpu_fault_handler handler);
void fpu_remove_fault_handler();

// True when this build computes with the software arithmetic.
bool fpu_is_software();

}  // namespace gpsum
