// The power loops' magnitude step, for the tests that hold it against the
// unit's multiplication and store.
#pragma once

#include "platform/extended.h"

namespace gpsum {

// One magnitude step m' = single(m × |q|), for a positive single m and a
// positive |q|, as power_after takes it: in integers where that is exact,
// on the unit otherwise.
single magnitude_step_as_taken(single m, extended q_magnitude);

}  // namespace gpsum
