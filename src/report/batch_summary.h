// The lines that end a batch on the standard error, as sha256sum -c ends
// its check: one WARNING for each kind of failure that occurred.
#pragma once

#include "report/folder_record.h"

#include <cstdint>
#include <string>

namespace gpsum::cli {

// What a batch counted of its reports.
struct batch_totals {
    std::uint64_t folders = 0;  // reports, list entries that name no folder among them
    std::uint64_t failed = 0;   // reports with a status other than 0
    // Records of archives themselves, which are no folders: those damage
    // ended (failed, and so in failed too) and those a walk passed over.
    std::uint64_t archives_damaged = 0;
    std::uint64_t archives_passed = 0;
    std::uint64_t of_kind[outcome_kinds] = {};  // reports by what their folder came to
    int highest_status = 0;
    // The host's error number of the first report that could not be
    // written; the batch stops there.  0 when all went out.
    int report_error = 0;
};

// "gpsum: WARNING: ..." lines, each ending in a line feed: for check, one
// per kind of failure counted; for run, the same when any folder did not
// end with status 0 (a stop among them); for either, a warning when no
// folder at all reached the batch, unless the list could not be read (its
// own error says why); for check, one for the archives damage ended and
// one for those a walk passed over.  Empty when there is nothing to say.
std::string summary_lines(const batch_totals& totals, bool check, bool list_failed);

// No folder reached the batch: list entries that name none do not count.
bool no_folders(const batch_totals& totals);

}  // namespace gpsum::cli
