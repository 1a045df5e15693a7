// Whoever follows a run step by step: the run calls it between its steps,
// never inside one, and what it learns is the observer's own.  Each call
// does nothing unless an observer overrides it.
#pragma once

#include "numfiles/filestream.h"
#include "platform/extended.h"
#include "progression/power_loop.h"

namespace gpsum {

// The steps in the order a run takes them; a stop happens in the last one
// entered.
enum class run_step {
    opening,
    reading_ir,
    reading_max,
    reading_members,
    ratio,
    ratio_one,
    first_power_loop,
    rez,
    second_power_loop,
    rez2,
    rez3,
    formatting,
    writing,
    done
};

// The values the run computes, as they are named in its definition.
enum class run_value { q, rez, rez2, rez3 };

// The power a loop left: a single real, or an extended one where a variant
// keeps the powers so (value is then the power itself).
struct loop_power {
    extended value{};  // the power, widened exactly when it is a single
    bool is_single = true;
    single stored{};
};

class run_observer {
public:
    virtual void entered(run_step) {}
    // After the read of N (ir) or M (max): the stream and the value stored.
    virtual void read_ir(const filestream&, extended) {}
    virtual void read_max(const filestream&, extended) {}
    // After each read of a member.
    virtual void read_member(const filestream&) {}
    // After the last member, before the input is closed: the two smallest.
    virtual void members_done(const filestream&, extended /*maz*/, extended /*maz2*/) {}
    virtual void computed(run_value, extended) {}
    // After a power loop: its count, how it was taken, and the power.
    virtual void power_loop(run_step, loop_count, const power_stats&, const loop_power&) {}
    // The result's text as it was formatted.
    virtual void formatted_as(bool /*scientific*/) {}

protected:
    run_observer() = default;
    ~run_observer() = default;
    run_observer(const run_observer&) = default;
    run_observer& operator=(const run_observer&) = default;
};

}  // namespace gpsum
