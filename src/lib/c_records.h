// The C records of gpsum.h filled from the records the modes make.
#pragma once

#include "gpsum.h"

#include "report/folder_record.h"
#include "progression/run.h"

#include <string_view>

namespace gpsum::lib {

// Copies text into a field of capacity bytes, cut to fit, NUL-terminated.
void put_text(char* field, std::size_t capacity, std::string_view text);

// A run's record: as `gpsum run --json` shows it.
void fill_outcome(gpsum_outcome& out, const cli::folder_record& r);
// A check's record: as `gpsum check --json` shows it.
void fill_check(gpsum_check_outcome& out, const cli::folder_record& r);
// The stop of a run, or none: fault, fault_name and stop_lines.
void fill_stop(gpsum_outcome& out, const stop_report& stop);

}  // namespace gpsum::lib
