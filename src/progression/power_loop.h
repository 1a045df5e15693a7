// The power loops of the run, `for (l = 0; l < bound; ++l) power =
// single(power × q)`, in bounded time for any bound.
#pragma once

#include "platform/extended.h"

#include <cstdint>

namespace gpsum {

// A number of iterations: count exactly below 2^64; counts of 2^64 and
// more are all even, and known only as such.
struct loop_count {
    std::uint64_t count;
    bool at_least_2_64;
    bool odd() const { return !at_least_2_64 && (count & 1) != 0; }
};

// How many times a loop counting 0, 1, 2, ... below bound runs: the bound
// rounded up when it is positive, no iteration otherwise.
loop_count iterations_below(extended bound);

// How a loop was taken, for a person to follow.
struct power_stats {
    std::uint64_t literal_steps = 0;
    std::uint64_t runs_jumped = 0;  // runs of equal steps taken in one move
    std::uint64_t steps_jumped = 0;
    bool fixed_point = false;  // a step left the power unchanged
};

// The power after n iterations of power = single(power × q): bit for bit
// what n literal iterations give, and a store that overflows ends the run at
// the same iteration as the literal loop's would, through the same
// operations.  How the loop was taken goes to stats when it is given.
single power_after(single power, extended q, loop_count n, power_stats* stats = nullptr);

// The loop of a variant's run, literally: n iterations of power = power ×
// q on the unit, each product stored to single unless single_powers is
// false (the power is then the extended product itself).  n is at most
// variant_loop_limit, so no shortcut is needed.
extended power_literal(extended power, extended q, std::uint64_t n, bool single_powers);

}  // namespace gpsum
