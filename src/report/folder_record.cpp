/*
 * Gives each outcome its JSON name and bends a finished check record to the caller's policy, which
 * status() then reflects.
 */
#include "report/folder_record.h"

namespace gpsum::cli {

const char* kind_name(outcome_kind kind) {
    switch (kind) {
    case outcome_kind::ok: return "ok";
    case outcome_kind::stops: return "stops";
    case outcome_kind::mismatch: return "mismatch";
    case outcome_kind::no_output: return "no_output";
    case outcome_kind::output_unreadable: return "output_unreadable";
    case outcome_kind::input_unreadable: return "input_unreadable";
    case outcome_kind::ambiguous: return "ambiguous";
    case outcome_kind::not_a_folder: return "not_a_folder";
    case outcome_kind::not_written: return "not_written";
    case outcome_kind::bad_entry: return "bad_entry";
    case outcome_kind::stops_unverified: return "stops_unverified";
    case outcome_kind::no_output_ignored: return "no_output_ignored";
    case outcome_kind::archive_cut: return "archive_cut";
    case outcome_kind::not_found: return "not_found";
    case outcome_kind::changed: return "changed";
    case outcome_kind::unlisted: return "unlisted";
    }
    // Reached only by a value outside the enumeration; with no default above, a compiler can warn
    // of an unnamed kind.
    return "";
}

void apply_policy(folder_record& r, check_policy policy) {
    if (r.kind != record_kind::check) return;
    // came_to stays stops_unverified; status() turns it into 1 by this flag.
    r.unverified_fails = policy.strict;
    // Needs came_to already settled: the swap takes status() from 1 to 0.
    if (policy.ignore_missing && r.came_to == outcome_kind::no_output) r.came_to = outcome_kind::no_output_ignored;
}

}  // namespace gpsum::cli
