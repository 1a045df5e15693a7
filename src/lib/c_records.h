// The C records of gpsum.h filled from the records the modes make.
#pragma once

#include "gpsum.h"

#include "report/folder_record.h"
#include "progression/run.h"

#include <string_view>

namespace gpsum::lib {

// The number gpsum.h gives a kind (GPSUM_VERDICT_*); -1 for one it has
// none for.  c_records.cpp asserts every row.
constexpr int verdict_number(cli::outcome_kind kind) {
    switch (kind) {
    case cli::outcome_kind::ok: return GPSUM_VERDICT_OK;
    case cli::outcome_kind::stops: return GPSUM_VERDICT_STOPS;
    case cli::outcome_kind::mismatch: return GPSUM_VERDICT_MISMATCH;
    case cli::outcome_kind::no_output: return GPSUM_VERDICT_NO_OUTPUT;
    case cli::outcome_kind::output_unreadable: return GPSUM_VERDICT_OUTPUT_UNREADABLE;
    case cli::outcome_kind::input_unreadable: return GPSUM_VERDICT_INPUT_UNREADABLE;
    case cli::outcome_kind::ambiguous: return GPSUM_VERDICT_AMBIGUOUS;
    case cli::outcome_kind::not_a_folder: return GPSUM_VERDICT_NOT_A_FOLDER;
    case cli::outcome_kind::not_written: return GPSUM_VERDICT_NOT_WRITTEN;
    case cli::outcome_kind::stops_unverified: return GPSUM_VERDICT_STOPS_UNVERIFIED;
    case cli::outcome_kind::no_output_ignored: return GPSUM_VERDICT_NO_OUTPUT_IGNORED;
    // Only a list's own records are bad entries, and the library reads no list.
    case cli::outcome_kind::bad_entry: break;
    // Nor does it read an archive.
    case cli::outcome_kind::archive_cut: break;
    // Nor does it check against an inventory.
    case cli::outcome_kind::not_found:
    case cli::outcome_kind::changed:
    case cli::outcome_kind::unlisted: break;
    }
    return -1;
}

// The JSON name of a verdict number, or nullptr for a value that is none.
const char* verdict_name(int verdict);

// The number gpsum.h gives a diagnosis (GPSUM_DIAGNOSIS_*): every one has
// its own.  c_records.cpp asserts every row.
constexpr int diagnosis_number(cli::diagnosis d) {
    switch (d) {
    case cli::diagnosis::none: return GPSUM_DIAGNOSIS_NONE;
    case cli::diagnosis::precision_53: return GPSUM_DIAGNOSIS_PRECISION_53;
    case cli::diagnosis::precision_24: return GPSUM_DIAGNOSIS_PRECISION_24;
    case cli::diagnosis::extended_powers: return GPSUM_DIAGNOSIS_EXTENDED_POWERS;
    case cli::diagnosis::text_form: return GPSUM_DIAGNOSIS_TEXT_FORM;
    case cli::diagnosis::line_end: return GPSUM_DIAGNOSIS_LINE_END;
    case cli::diagnosis::empty: return GPSUM_DIAGNOSIS_EMPTY;
    case cli::diagnosis::input_newer: return GPSUM_DIAGNOSIS_INPUT_NEWER;
    }
    return -1;
}

// The JSON name of a diagnosis number: nullptr for none and for a value
// that is no diagnosis.
const char* diagnosis_name(int diagnosis);

// Copies text into a field of capacity bytes, cut to fit, NUL-terminated.
void put_text(char* field, std::size_t capacity, std::string_view text);

// A run's record: as `gpsum run --json` shows it.
void fill_outcome(gpsum_outcome& out, const cli::folder_record& r);
// A check's record: as `gpsum check --json` shows it.
void fill_check(gpsum_check_outcome& out, const cli::folder_record& r);
// A check's diagnosis, as its JSON record shows it: none but for a mismatch.
int diagnosis_of(const cli::folder_record& r);
// The stop of a run, or none: fault, fault_name and stop_lines.
void fill_stop(gpsum_outcome& out, const stop_report& stop);

}  // namespace gpsum::lib
