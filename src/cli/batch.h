// Many folders in one call: a pool of workers, each running folders on its
// own file services, with the reports printed in the order of the list.
// The list is read as the work goes, and at most a bounded window of
// folders is in flight or waiting to be printed, so memory stays flat for
// any number of folders.
#pragma once

#include "cli/folder_job.h"
#include "cli/folder_list.h"
#include "cli/options.h"
#include "cli/report_printer.h"

#include <cstdint>

namespace gpsum::cli {

using folder_work = folder_record (*)(const list_entry& entry, const options& opts, const dos::folder_rules& rules);

struct batch_totals {
    std::uint64_t folders = 0;                  // reports, list entries that name no folder among them
    std::uint64_t failed = 0;                   // reports with a status other than 0
    std::uint64_t of_kind[outcome_kinds] = {};  // reports by what their folder came to
    int highest_status = 0;
    // The host's error number of the first report that could not be
    // written; the batch stops there.  0 when all went out.
    int report_error = 0;
};

// The workers to start: jobs (0: one per processor), fewer when the open
// file limit could not give each its files.
unsigned pool_size(unsigned jobs, unsigned long open_file_limit);

// Runs work on every folder of the list with jobs workers, writing each
// record, as the printer turns it into lines, to the standard output and
// error in list order.  A signal stops the batch as the interrupt watch
// says.
batch_totals run_batch(folder_list& list, const options& opts, unsigned jobs, folder_work work,
                       const report_printer& printer);

}  // namespace gpsum::cli
