#pragma once

namespace gpsum::cli {

// gpsum with arguments: --help, --version and the modes run, check and
// explain.  Returns the exit status.
int command_line(int argc, char** argv);

// The same, each record's report given in text and then in JSON lines,
// whatever --json says: one run feeds both (the page checks a drop once).
int command_line_both_forms(int argc, char** argv);

}  // namespace gpsum::cli
