// One step of the power loops' magnitude, m' = single(m × |q|), as
// power_after takes it: in integers where that is exact, on the unit
// otherwise.  Internal to the power loops; declared here so that the tests
// can hold the step against the unit's, step by step.
#pragma once

#include "platform/extended.h"

#include <cstdint>

namespace gpsum::power_steps {

// |q| = sig 2^exp, usable when |q| is normal (the integer steps take no
// other).
struct q_parts {
    std::uint64_t sig = 0;
    int exp = 0;
    bool usable = false;
};

// Which of the steps a loop can take for |q|.
struct step_plan {
    q_parts integer;
    int fast_shift = 0;  // 63 or 64 when the fast step applies (|q| within a factor 2 of 1), else 0

    // Runs of equal steps need |q| strictly between 1/2 and 2 and not 1:
    // the fast step's range less its two powers of 2.
    bool runs_possible() const { return fast_shift != 0 && integer.sig != ext_integer_bit; }
};

// The plan for a positive |q|.
step_plan plan_for(extended q_magnitude);

// The bits of m' = single(m × |q|) for the bits m of a single's magnitude
// (its sign clear) and the plan of |q|: what the unit's multiplication and store give, bit
// for bit, and where the step goes to the unit, its flags and faults too.
std::uint32_t step_from(std::uint32_t m, const step_plan& plan, extended q_magnitude);

}  // namespace gpsum::power_steps
