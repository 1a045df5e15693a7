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

// A report of an unmasked condition goes first to the classifier, with the
// status and control words: 0 absorbs it and the run goes on; any other
// value is a fault index, which the platform hands to the stop from a place
// where the stop may leave the interrupted code for good (it never returns).
using fpu_fault_classifier = int (*)(std::uint16_t status, std::uint16_t control);
using fpu_fault_stop = void (*)(int fault_index);

// The pending faults: the flags set whose mask bit is clear.
constexpr std::uint16_t fpu_pending(std::uint16_t status, std::uint16_t control) {
    return static_cast<std::uint16_t>(status & ~control & fpu_flag_bits);
}

// Empties the registers and clears every flag; the control word becomes the
// unit's own reset value.
void fpu_init();
void fpu_set_control(std::uint16_t control);
std::uint16_t fpu_control();
void fpu_clear_flags();
// The exception flags set so far, bits 0-6 of the status word.
std::uint16_t fpu_flags();
// Raises precision as an inexact operation on ordinary operands does, and
// nothing else: for work done in integers that the unit would have rounded.
void fpu_raise_inexact();

// Registers the handler for the whole process; every thread's reports go to
// it.  false when the system refused it (the reports would then end the
// process without a word).
bool fpu_install_fault_handler(fpu_fault_classifier classify, fpu_fault_stop stop);
void fpu_remove_fault_handler();

// True when this build computes with the software arithmetic.
bool fpu_is_software();

}  // namespace gpsum
