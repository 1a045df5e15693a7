// gpsum's software arithmetic: the extended and single formats of the x87
// unit with its rules for rounding, special values and exceptions, computed
// with integers.  Every operation runs under soft::control; conditions set
// their flags in soft::status through raise(), which reports the unmasked
// ones to the installed fault handler.
#pragma once

#include "platform/extended_bits.h"
#include "platform/fpu.h"

#include <cstdint>

namespace gpsum::soft {

// The unit's reset word: everything masked, 64-bit precision, to nearest.
inline constexpr std::uint16_t reset_control = 0x037F;

// The words of the software unit, one unit per thread as on the hardware;
// the handler is the process's registration.
extern thread_local std::uint16_t control;
extern thread_local std::uint16_t status;
extern fpu_fault_classifier classifier;
extern fpu_fault_stop stop;

// Reports the unmasked flags of the status word to the fault handler.
void report_unmasked();

// Sets flags in the status word and reports those the control word leaves
// unmasked.  The one place where masks are applied.
inline void raise(std::uint16_t flags) {
    status |= flags;
    if (fpu_pending(status, control) != 0) report_unmasked();
}

extended add(extended a, extended b);
extended sub(extended a, extended b);
extended mul(extended a, extended b);
extended div(extended a, extended b);
extended neg(extended a);
ext_order compare(extended a, extended b);
extended from_i16(std::int16_t v);
extended from_i32(std::int32_t v);
extended from_single(single v);
extended from_double(double v);
single to_single(extended a);
// Rounded by the rounding control in force.
std::int16_t to_i16(extended a);
std::int16_t trunc_i16(extended a);

}  // namespace gpsum::soft
