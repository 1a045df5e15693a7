// What the page calls beside libgpsum's gpsum_compute and gpsum_explain:
// where the fields of a gpsum_outcome lie, for the script to read them from
// the module's memory, and the command line itself, whose check and
// explain print exactly what the gpsum command prints.
#include "gpsum.h"

#include "cli/command_line.h"

#include <cstddef>

extern "C" {

// The record's size, then the offset of status, fault, text, fault_name,
// stop_lines and reason, and the size of text.
const unsigned* gpsum_page_outcome_layout(void) {
    static const unsigned layout[] = {
        sizeof(gpsum_outcome),           offsetof(gpsum_outcome, status),     offsetof(gpsum_outcome, fault),
        offsetof(gpsum_outcome, text),   offsetof(gpsum_outcome, fault_name), offsetof(gpsum_outcome, stop_lines),
        offsetof(gpsum_outcome, reason), sizeof(gpsum_outcome::text),
    };
    return layout;
}

// gpsum with these words (argv[0] the program's name) over the module's
// own files; its standard output and error go to the page's callbacks.
int gpsum_page_command(int argc, char** argv) { return gpsum::cli::command_line(argc, argv); }

}  // extern "C"
