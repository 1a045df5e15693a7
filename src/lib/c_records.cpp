/*
 * Fills the fixed-size C structs of gpsum.h from the C++ records of a run or a check, and turns
 * verdict and diagnosis numbers back into names. A check fills its embedded run first, and the run
 * hands its stop to a step of its own; copied text goes through one bounded copy that cuts and
 * terminates it. The name lookups search the same number tables that the assertions pin at compile
 * time.
 */
#include "lib/c_records.h"

#include "report/report_printer.h"
#include "progression/error_stop.h"

#include <algorithm>
#include <cstring>

namespace gpsum::lib {

namespace {

// The faults a run can stop with, by their place in the fault table; every
// other index is GPSUM_FAULT_OTHER.
int fault_of(int fault_index) {
    switch (fault_index) {
    case 0: return GPSUM_FAULT_NONE;
    case 1: return GPSUM_FAULT_DOMAIN;
    case 3: return GPSUM_FAULT_DIVIDE_BY_ZERO;
    case 4: return GPSUM_FAULT_OVERFLOW;
    default: return GPSUM_FAULT_OTHER;
    }
}

}  // namespace

// Every row of the table, as gpsum.h numbers the verdicts.
static_assert(verdict_number(cli::outcome_kind::ok) == 0);
static_assert(verdict_number(cli::outcome_kind::stops) == 1);
static_assert(verdict_number(cli::outcome_kind::mismatch) == 2);
static_assert(verdict_number(cli::outcome_kind::no_output) == 3);
static_assert(verdict_number(cli::outcome_kind::output_unreadable) == 4);
static_assert(verdict_number(cli::outcome_kind::input_unreadable) == 5);
static_assert(verdict_number(cli::outcome_kind::ambiguous) == 6);
static_assert(verdict_number(cli::outcome_kind::not_a_folder) == 7);
static_assert(verdict_number(cli::outcome_kind::not_written) == 8);
static_assert(verdict_number(cli::outcome_kind::bad_entry) == -1);
static_assert(verdict_number(cli::outcome_kind::stops_unverified) == 9);
static_assert(verdict_number(cli::outcome_kind::no_output_ignored) == 10);

// Tries the kinds in order until one has this number; 11 matches no row and ends in a null
// pointer. Without the test for negatives, -1 would match the first kind that has no number and
// return its name.
const char* verdict_name(int verdict) {
    if (verdict < 0) return nullptr;  // the table's mark of a kind with no number
    for (int i = 0; i < cli::outcome_kinds; ++i) {
        auto kind = static_cast<cli::outcome_kind>(i);
        if (verdict_number(kind) == verdict) return cli::kind_name(kind);
    }
    return nullptr;
}

// Every row of the table, as gpsum.h numbers the diagnoses.
static_assert(diagnosis_number(cli::diagnosis::none) == 0);
static_assert(diagnosis_number(cli::diagnosis::precision_53) == 1);
static_assert(diagnosis_number(cli::diagnosis::precision_24) == 2);
static_assert(diagnosis_number(cli::diagnosis::extended_powers) == 3);
static_assert(diagnosis_number(cli::diagnosis::text_form) == 4);
static_assert(diagnosis_number(cli::diagnosis::line_end) == 5);
static_assert(diagnosis_number(cli::diagnosis::empty) == 6);
static_assert(diagnosis_number(cli::diagnosis::input_newer) == 7);
// When the count of diagnoses grows, the build stops here, so that the new row gets its assertion
// too.
static_assert(cli::diagnoses == 8);

const char* diagnosis_name(int diagnosis) {
    for (int i = 0; i < cli::diagnoses; ++i) {
        auto d = static_cast<cli::diagnosis>(i);
        // none's name is the null pointer, as JSON's is null.
        if (diagnosis_number(d) == diagnosis) return cli::diagnosis_name(d);
    }
    return nullptr;
}

// The capacity must be at least 1, since capacity - 1 wraps round at 0. With a capacity of 8 and
// ten bytes of text, n is 7 and the NUL goes to field[7].
void put_text(char* field, std::size_t capacity, std::string_view text) {
    std::size_t n = std::min(text.size(), capacity - 1);
    // An empty view may have no data at all, which memcpy may not be given.
    if (n > 0) std::memcpy(field, text.data(), n);
    field[n] = '\0';
}

void fill_stop(gpsum_outcome& out, const stop_report& stop) {
    out.fault = fault_of(stop.fault_index);
    if (stop.fault_index == 0) {
        // Both texts are emptied so that a record used again does not keep an earlier stop.
        out.fault_name[0] = '\0';
        out.stop_lines[0] = '\0';
        return;
    }
    put_text(out.fault_name, sizeof out.fault_name, stop.message());
    put_text(out.stop_lines, sizeof out.stop_lines, std::string_view(stop.lines, stop.length));
}

void fill_outcome(gpsum_outcome& out, const cli::folder_record& r) {
    out.status = r.run_status;
    out.verdict = verdict_number(r.came_to);
    put_text(out.text, sizeof out.text, r.shows_result() ? std::string_view(r.result) : std::string_view());
    fill_stop(out, r.stopped() ? make_stop_report(r.fault_index) : stop_report{});
    put_text(out.reason, sizeof out.reason, r.reason);
    put_text(out.input_name, sizeof out.input_name, r.input_name);
    put_text(out.output_name, sizeof out.output_name, r.output_name);
}

void fill_check(gpsum_check_outcome& out, const cli::folder_record& r) {
    fill_outcome(out.run, r);
    out.ok = r.status() == 0 ? 1 : 0;
    out.expected_known = r.expected_known ? 1 : 0;
    std::string_view expected = r.expected_known ? std::string_view(r.expected) : std::string_view();
    // Capped as put_text caps it, so the length counts the bytes stored, even when the text holds
    // a NUL.
    out.expected_length = std::min(expected.size(), sizeof out.expected - 1);
    put_text(out.expected, sizeof out.expected, expected);
    out.found_known = r.found_known ? 1 : 0;
    std::string_view found = r.found_known ? std::string_view(r.found).substr(0, cli::shown_bytes) : std::string_view();
    // Counted after the cut to shown_bytes, not after put_text's: the field must have room for
    // shown_bytes and a NUL.
    out.found_length = found.size();
    put_text(out.found, sizeof out.found, found);
    // An unknown size is -1, because 0 is the size of an empty file.
    out.found_size = r.found_known ? static_cast<long long>(r.found_size) : -1;
}

int diagnosis_of(const cli::folder_record& r) { return diagnosis_number(r.diagnosis_shown()); }

}  // namespace gpsum::lib
