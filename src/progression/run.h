// The progression run: one folder's ievads.txt to its izvads.txt.
#pragma once

#include "numfiles/file_record.h"
#include "platform/dos_files.h"
#include "progression/arithmetic_variant.h"
#include "progression/error_stop.h"
#include "progression/run_observer.h"

namespace gpsum {

// What became of izvads.txt.
enum class output_fate {
    not_reached,   // the run stopped first, or never started
    written,       // the result reached the file in full
    not_openable,  // refused by the system (output_seen.open_error says why)
    read_only,     // kept as it was
    directory,
    write_failed,  // what the file accepted stays
    close_failed,
    ambiguous,  // several entries match izvads.txt ignoring case; none written
};

struct outcome {
    int status = 0;             // 0 written, 1 input unopened or unread or result not written, 3 stopped
    bool setup_failed = false;  // no fault handler: nothing was touched
    file_record input_seen;     // ievads.txt, as the run's stream saw it
    file_record output_seen;    // izvads.txt likewise
    output_fate output = output_fate::not_reached;
    // The result's text, written or not, NUL-terminated; empty after a stop.
    // A sign and at most 15 characters (8 digits, the point and 6 decimals;
    // the scientific form has 14), and the NUL: 17; rounded up to 32, as
    // many bytes as a check shows of a file.
    char text[32] = {};
    unsigned text_length = 0;
    extended value{};  // the result the text was made of, when there is one
    stop_report stop;  // fault_index 0 unless the run stopped
    // A variant's run that went no further than the count of a loop above
    // variant_loop_limit: no build it stands for made a result there.
    bool variant_declined = false;
};

// The whole run against the folder the file services look in, under the
// names "ievads.txt" and "izvads.txt" exactly as they are given to them.
// Owns and releases everything it opens, an error stop included, and
// leaves the thread's unit reset; any number of runs may follow in the same
// process, and runs on different threads are independent.  The observer,
// when given, is told of each step as the run takes it.
outcome run(dos::file_services& folder);
outcome run(dos::file_services& folder, run_observer& observer);
// The run as a build of the variant would have made it (the unit under the
// variant's control word, every shortcut that the program's arithmetic
// alone makes exact left out); nothing else differs.  The caller keeps
// what it writes from the folder: a variant's result is never a result.
outcome run(dos::file_services& folder, run_observer& observer, arithmetic_variant variant);

}  // namespace gpsum
