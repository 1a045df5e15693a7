// Many folders in one call: a pool of workers, each running folders on its
// own file services, with the reports printed in the order of the list.
// The list is read as the work goes, and at most a bounded window of
// folders is in flight or waiting to be printed, so memory stays flat for
// any number of folders.
#pragma once

#include "cli/folder_job.h"
#include "cli/folder_list.h"
#include "cli/options.h"

#include <cstdint>

namespace gpsum::cli {

using folder_work = folder_report (*)(const std::string& folder, const options& opts);

struct batch_totals {
    std::uint64_t folders = 0;
    std::uint64_t failed = 0;  // reports with a status other than 0
    int highest_status = 0;
};

// Runs work on every folder of the list with opts.jobs workers (0: one per
// processor), writing each report to the standard output and error in list
// order.
batch_totals run_batch(folder_list& list, const options& opts, folder_work work);

}  // namespace gpsum::cli
