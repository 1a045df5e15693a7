// The lines that end a batch on the standard error, as sha256sum -c ends
// its check: one WARNING for each kind of failure that occurred.
#pragma once

#include "cli/batch.h"
#include "cli/options.h"

#include <string>

namespace gpsum::cli {

// "gpsum: WARNING: ..." lines, each ending in a line feed: for check, one
// per kind of failure counted; for run, the same when any folder did not
// end with status 0 (a stop among them); for either, a warning when no
// folder at all reached the batch, unless the list could not be read (its
// own error says why).  Empty when there is nothing to say.
std::string summary_lines(const batch_totals& totals, mode what, bool list_failed);

// No folder reached the batch: list entries that name none do not count.
bool no_folders(const batch_totals& totals);

}  // namespace gpsum::cli
