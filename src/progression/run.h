// The progression run: one folder's ievads.txt to its izvads.txt.
#pragma once

#include "platform/dos_files.h"
#include "platform/extended.h"
#include "progression/error_stop.h"
#include "progression/power_loop.h"

#include <cstdint>
#include <string>

namespace gpsum {

// What became of izvads.txt.
enum class output_fate {
    not_reached,   // the run stopped first, or never started
    written,       // the result reached the file in full
    not_openable,  // refused by the system (output_error says why)
    read_only,     // kept as it was
    directory,
    write_failed,  // what the file accepted stays
    close_failed,
    ambiguous,     // several entries match izvads.txt ignoring case; none written
};

struct outcome {
    int status = 0;  // 0 written, 1 input unopened or unread or result not written, 3 stopped
    bool setup_failed = false;  // no fault handler: nothing was touched
    bool input_opened = false;
    int input_error = 0;        // the DOS error of a refused open
    bool input_read_error = false;
    output_fate output = output_fate::not_reached;
    int output_error = 0;
    // The result's text, written or not, NUL-terminated; empty after a stop.
    char text[32] = {};
    unsigned text_length = 0;
    stop_report stop;  // fault_index 0 unless the run stopped
    // The names used, in their own case; when several entries matched a
    // name ignoring case, they are listed and none was used.
    std::string input_name = "ievads.txt";
    std::string output_name = "izvads.txt";
    std::string input_candidates;
    std::string output_candidates;
};

// Where the run was and what it had, for a person to follow.  Filled in as
// the run goes; after a stop it holds what was reached.
struct run_trace {
    enum class step { opening, reading_ir, reading_max, reading_members, ratio, ratio_one, first_power_loop, rez,
                      second_power_loop, rez2, rez3, formatting, writing, done };
    step at = step::opening;
    extended ir{}, max{};
    std::uint16_t state_after_ir = 0, state_after_max = 0;
    std::uint64_t member_reads = 0;    // reads in the loop that stored a number
    bool member_failed = false;        // one stored 0 for text that is no number
    std::uint16_t state_after_members = 0;
    std::uint64_t bytes_taken = 0;     // text bytes the reads took
    int stop_byte = -1;                // the byte left current, or -1 at the end of data
    extended maz{}, maz2{}, q{};
    bool sentinel_kept = false;        // no member displaced 999999
    bool ratio_one = false;            // q is exactly 1: the sums are products
    loop_count first_count{}, second_count{};
    power_stats first_loop{}, second_loop{};
    single jauda{}, kvadr{};
    extended rez{}, rez2{}, rez3{};
    bool scientific = false;
};

// The whole run against the folder the file services look in.  Owns and
// releases everything it opens, an error stop included, and leaves the
// thread's unit reset; any number of runs may follow in the same process,
// and runs on different threads are independent.
outcome run(dos::file_services& folder, run_trace* trace = nullptr);

}  // namespace gpsum
