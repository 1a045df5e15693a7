#include "support/power_step_taken.h"

#include "progression/power_loop.h"

namespace gpsum {

// A loop of one iteration takes its step as every loop does: in integers
// where that is exact (the fast step, or the integer step), on the unit
// otherwise; the sign of a positive power and ratio stays clear.
single magnitude_step_as_taken(single m, extended q_magnitude) {
    return power_after(m, q_magnitude, loop_count{1, false});
}

}  // namespace gpsum
