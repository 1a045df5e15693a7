/*
 * Hands the bits of m to power_steps::magnitude_step_taken and makes a single of the bits
 * returned.
 */
#include "support/power_step_taken.h"

#include "progression/power_step.h"

namespace gpsum {

single magnitude_step_as_taken(single m, extended q_magnitude) {
    return single_from_bits(power_steps::magnitude_step_taken(m.bits, q_magnitude));
}

}  // namespace gpsum
