// What a check's run over a folder gave, before izvads.txt is read.
#pragma once

#include "jobs/read_digest.h"
#include "progression/run.h"

#include <string>

namespace gpsum::cli {

struct check_run {
    outcome o;
    std::string reason;
    std::string captured;  // what the run wrote, unless its input was refused
    bool refused = false;  // the folder's input was refused
    // When the input the run read was modified, where the folder keeps it.
    bool input_time_known = false;
    dos::file_time input_time;
    // What the run's reads of the input gave.
    read_digest input_read;
};

}  // namespace gpsum::cli
