// One folder of a batch: its run or its check, and the lines reporting it.
#pragma once

#include "cli/options.h"

#include <string>

namespace gpsum::cli {

struct folder_report {
    std::string out;   // for the standard output
    std::string err;   // for the standard error
    int status = 0;    // run: the folder's status; check: 0 OK, 1 failed
};

folder_report run_folder(const std::string& folder, const options& opts);
folder_report check_folder(const std::string& folder, const options& opts);

}  // namespace gpsum::cli
