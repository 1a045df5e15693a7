// The lines that end a batch on the standard error, as sha256sum -c ends
// its check: one WARNING for each kind of failure that occurred, then the
// closing line that an audit quotes; and the summary record that ends its
// JSON.
#pragma once

#include "report/folder_record.h"

#include <cstdint>
#include <string>

namespace gpsum::cli {

// What a batch counted of its reports.
struct batch_totals {
    std::uint64_t folders = 0;    // reports, the places not entered among them
    std::uint64_t unentered = 0;  // of those, the places not entered: all failed
    std::uint64_t failed = 0;     // reports with a status other than 0
    // Records of archives themselves, which are no folders: those damage
    // ended (failed, and so in failed too) and those a walk passed over.
    std::uint64_t archives_damaged = 0;
    std::uint64_t archives_passed = 0;
    std::uint64_t of_kind[outcome_kinds] = {};  // reports by what their folder came to
    std::uint64_t passed[outcome_kinds] = {};   // of those, the ones with status 0
    int highest_status = 0;
    // The host's error number of the first report that could not be
    // written; the batch stops there.  0 when all went out.
    int report_error = 0;
};

// "gpsum: WARNING: ..." lines, each ending in a line feed: for check, one
// per kind of failure counted; for run, the same when any folder did not
// end with status 0 (a stop among them); for either, a warning when no
// folder at all reached the batch, unless none_explained (the list could
// not be read, and its own error says why, or a signal ended the batch);
// for check, one for the archives damage ended and one for those a walk
// passed over.  Empty when there is nothing to say.
std::string summary_lines(const batch_totals& totals, bool check, bool none_explained);

// No folder reached the batch: list entries that name none do not count.
bool no_folders(const batch_totals& totals);

// "gpsum: 20000 folders checked: 17400 OK (1000 stops), 2600 FAILED\n",
// the kinds other than ok that passed in the parentheses; for run, "gpsum:
// 12 folders run: 9 written, 2 stopped, 1 not written\n".  The places not
// entered (list entries that name no folder, folders a walk could not read)
// are not folders here; the line ends with whatever else fails the batch,
// so that it accounts for every status but 0: "; 2 not entered", "; the
// list could not be read", and for a check, "; nothing to check".
std::string closing_line(const batch_totals& totals, bool check, bool list_failed);

// "gpsum: interrupted after 120 folders (3 FAILED)\n", in place of the
// closing line of a batch that a signal ended.
std::string interrupted_line(const batch_totals& totals);

// The last JSON line of a batch: {"type":"summary",...} with the counts of
// the closing line, every verdict's among them, whether the list was read
// to its end and whether a signal ended the batch.
std::string summary_record(const batch_totals& totals, bool check, bool list_failed, bool interrupted);

}  // namespace gpsum::cli
