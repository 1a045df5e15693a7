// The command line of gpsum's modes, parsed; no file is touched here.
#pragma once

#include "progression/arithmetic_variant.h"

#include <string>
#include <vector>

namespace gpsum::cli {

enum class mode { help, version, run, check, explain, inventory };

// The progress line of run and check: --progress, --no-progress, or, by
// default, only when the standard error is a terminal.
enum class progress_mode { when_terminal, always, never };

struct options {
    mode what = mode::help;
    unsigned jobs = 0;            // 0: one per processor
    std::string files_from;       // empty: none; "-": standard input
    std::string inventory;        // check: the inventory to check against; empty: none
    bool null_separated = false;  // the list's entries end in NUL, not line feed
    bool recursive = false;       // each folder walked for the batch folders under it
    bool json = false;
    bool quiet = false;            // check: only the failures
    bool status_only = false;      // check: nothing printed
    bool strict = false;           // check: a stop that leaves an izvads.txt FAILS
    bool ignore_missing = false;   // check: a folder without izvads.txt is counted apart, not FAILED
    bool follow_symlinks = false;  // a link to a regular file counts as that file
    bool replace = false;          // run: izvads.txt replaced through a renamed temporary
    bool archives = false;         // check -r: the archives the walk meets are checked too
    progress_mode progress = progress_mode::when_terminal;
    // explain --as NAME: the run as a build of that variant makes it.
    arithmetic_variant as = arithmetic_variant::program;
    std::vector<std::string> folders;
};

struct parsed {
    bool ok = false;
    options opts;
    std::string error;  // for "gpsum: <error>" when not ok
};

// argv[1] onwards.
parsed parse_options(int argc, const char* const* argv);

}  // namespace gpsum::cli
