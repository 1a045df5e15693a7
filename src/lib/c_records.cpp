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

// The fault index of a record's stop message; 0 when it names none.
int fault_index_named(const std::string& message) {
    for (int i = 0; i < static_cast<int>(std::size(fault_table)); ++i)
        if (message == fault_table[i].message) return i + 1;
    return 0;
}

// gpsum_verdict counts the kinds in the order outcome_kind declares them.
static_assert(static_cast<int>(cli::outcome_kind::not_written) == GPSUM_VERDICT_NOT_WRITTEN);
static_assert(static_cast<int>(cli::outcome_kind::not_a_folder) == GPSUM_VERDICT_NOT_A_FOLDER);

}  // namespace

void put_text(char* field, std::size_t capacity, std::string_view text) {
    std::size_t n = std::min(text.size(), capacity - 1);
    // An empty view may have no data at all, which memcpy may not be given.
    if (n > 0) std::memcpy(field, text.data(), n);
    field[n] = '\0';
}

void fill_stop(gpsum_outcome& out, const stop_report& stop) {
    out.fault = fault_of(stop.fault_index);
    if (stop.fault_index == 0) {
        out.fault_name[0] = '\0';
        out.stop_lines[0] = '\0';
        return;
    }
    put_text(out.fault_name, sizeof out.fault_name, stop.message());
    put_text(out.stop_lines, sizeof out.stop_lines, std::string_view(stop.lines, stop.length));
}

void fill_outcome(gpsum_outcome& out, const cli::folder_record& r) {
    out.status = r.run_status;
    out.verdict = static_cast<int>(r.came_to);
    put_text(out.text, sizeof out.text, r.has_result ? std::string_view(r.result) : std::string_view());
    int index = r.stopped ? fault_index_named(r.fault) : 0;
    fill_stop(out, index != 0 ? make_stop_report(index) : stop_report{});
    put_text(out.reason, sizeof out.reason, r.reason);
    put_text(out.input_name, sizeof out.input_name, r.input_name);
    put_text(out.output_name, sizeof out.output_name, r.output_name);
}

void fill_check(gpsum_check_outcome& out, const cli::folder_record& r) {
    fill_outcome(out.run, r);
    out.ok = r.status == 0 ? 1 : 0;
    out.expected_known = r.expected_known ? 1 : 0;
    std::string_view expected = r.expected_known ? std::string_view(r.expected) : std::string_view();
    out.expected_length = std::min(expected.size(), sizeof out.expected - 1);
    put_text(out.expected, sizeof out.expected, expected);
    out.found_known = r.found_known ? 1 : 0;
    std::string_view found = r.found_known ? std::string_view(r.found).substr(0, cli::shown_bytes) : std::string_view();
    out.found_length = found.size();
    put_text(out.found, sizeof out.found, found);
    out.found_size = r.found_known ? static_cast<long long>(r.found_size) : -1;
}

}  // namespace gpsum::lib
