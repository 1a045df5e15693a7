// Many folders in one call: a pool of workers, each running folders on its
// own file services, with the reports printed in the order of the list.
// The list is read as the work goes, and at most a bounded window of
// folders is in flight or waiting to be printed, so memory stays flat for
// any number of folders.
#pragma once

#include "jobs/folder_job.h"
#include "discovery/folder_list.h"
#include "cli/options.h"
#include "report/batch_summary.h"
#include "report/report_printer.h"
#include "platform/interrupts.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace gpsum::cli {

using folder_work = std::function<folder_record(const list_entry& entry, const dos::folder_rules& rules)>;
// The records a batch ends with, made once its folders are done (an
// inventory's folders that were not met).
using closing_records = std::function<std::vector<folder_record>()>;

// The workers to start: jobs (0: one per processor), fewer when the open
// file limit could not give each its files.
unsigned pool_size(unsigned jobs, unsigned long open_file_limit);

// Runs work on every folder of the list with jobs workers, writing each
// record, as the printer turns it into lines, to the standard output and
// error in list order, then those of closing (when given) unless a signal
// or a report that could not be written stopped it.  A signal that the
// watch takes starts no more folders: the batch returns once the runs
// under way have ended and their reports are out, and the caller says so
// before the watch ends.
batch_totals run_batch(folder_list& list, const options& opts, unsigned jobs, const folder_work& work,
                       const report_printer& printer, interrupt_watch& interrupts, const closing_records& closing = {});

}  // namespace gpsum::cli
