// What explain learns of a run, as values: where it went and what it had
// when it ended.  explain_lines.h words them.
#pragma once

#include "platform/extended.h"
#include "progression/arithmetic_variant.h"
#include "progression/power_loop.h"
#include "progression/run_observer.h"

#include <cstdint>
#include <string>

namespace gpsum::cli {

// Where the reads stopped in ievads.txt itself, counted in the file's own
// bytes (carriage returns and all).
struct stop_point {
    bool known = false;
    std::uint64_t offset = 0;
    int byte = -1;  // -1: the end of the data
    bool byte_order_mark = false;
};

struct explain_facts {
    // The arithmetic the run was made with; a variant's run that declined a
    // loop above the 16-bit counters' reach ended there.
    arithmetic_variant variant = arithmetic_variant::program;
    bool variant_declined = false;
    run_step at = run_step::opening;  // the step the run was in when it ended
    // ievads.txt: opened, or why not (the record's input_name is the name used).
    bool opened = false;
    std::string ambiguity;            // the names an ambiguous ievads.txt matches, or empty
    int open_error = 0;               // the DOS error of the refused open
    bool input_is_directory = false;  // refused for being one
    bool read_error = false;          // the system refused a read
    // The reads, and what each left.
    extended ir{}, max{};
    bool ir_failed = false, max_failed = false;  // not read: stays 0
    std::uint64_t member_reads = 0;              // reads in the loop that stored a number
    bool member_failed = false;                  // one stored 0 for text that is no number
    bool members_short = false;                  // the file ended before N members
    stop_point where;
    bool cut_by_read_error = false;  // a refused read ended the data where the reads stood
    extended maz{}, maz2{};
    bool sentinel_kept = false;  // no member displaced 999999
    // The arithmetic.
    extended q{};
    bool ratio_one = false;  // q is exactly 1: the sums are products
    loop_count first_count{}, second_count{};
    power_stats first_loop{}, second_loop{};
    loop_power jauda{}, kvadr{};
    extended rez{}, rez2{}, rez3{};
    bool scientific = false;  // the result's form

    // Whether the run went past a step.
    bool reached(run_step s) const { return static_cast<int>(at) > static_cast<int>(s); }
};

}  // namespace gpsum::cli
