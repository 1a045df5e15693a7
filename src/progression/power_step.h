// One step of the power loops' magnitude as power_after takes it.  Internal
// to the power loops; declared here so that the tests can hold the step
// against the unit's, one step at a time.
#pragma once

#include "platform/extended.h"

#include <cstdint>

namespace gpsum::power_steps {

// The bits of m' = single(m × |q|), for the bits m of a single's magnitude
// (its sign clear) and a positive |q|: in integers where that is exact, on
// the unit otherwise (its flags and faults with it); bit for bit what the
// unit's multiplication and store give.
std::uint32_t magnitude_step_taken(std::uint32_t m, extended q_magnitude);

}  // namespace gpsum::power_steps
