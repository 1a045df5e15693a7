// One folder of a batch: its run or its check, and the lines reporting it.
#pragma once

#include "cli/options.h"
#include "platform/dos_files.h"
#include "progression/run.h"

#include <string>

namespace gpsum::cli {

struct folder_report {
    std::string out;   // for the standard output
    std::string err;   // for the standard error
    int status = 0;    // run: the folder's status; check: 0 OK, 1 failed
};

// How a batch meets its folders: confined to each, as the options say;
// watch, when set, is the batch's interrupt watch.
dos::folder_rules batch_rules(const options& opts, interrupt_watch* watch);

// A run whose input could not be opened or read for want of resources, or
// (confined) was no regular file, has no result: its services refused to
// write one.  Its outcome then says so, status 1, whatever the run made of
// the rest, and reason says why.
void apply_refusal(outcome& o, std::string& reason, dos::file_services& files);

folder_report run_folder(const std::string& folder, const options& opts, const dos::folder_rules& rules);
folder_report check_folder(const std::string& folder, const options& opts, const dos::folder_rules& rules);

}  // namespace gpsum::cli
