// What the page calls beside libgpsum's gpsum_compute and gpsum_explain:
// where the fields of a gpsum_outcome lie, for the script to read them from
// the module's memory, the command line itself, whose check and explain
// print exactly what the gpsum command prints, the rule by which it
// knows its two files, and a check's diagnosis in its text line's words.
#include "gpsum.h"

#include "cli/command_line.h"
#include "numfiles/file_names.h"
#include "numfiles/name_lookup.h"
#include "report/diagnosis.h"

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <string>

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

// The same, each record's text lines followed by its JSON line: a check's
// record is two lines, so one check gives the page both of its reports.
int gpsum_page_command_both_forms(int argc, char** argv) { return gpsum::cli::command_line_both_forms(argc, argv); }

// 1 when a file of this name is one gpsum reads: ievads.txt or izvads.txt
// in any case of the letters A to Z.
int gpsum_page_names_a_file(const char* name) {
    return gpsum::same_ignoring_ascii_case(name, gpsum::input_name) ||
                   gpsum::same_ignoring_ascii_case(name, gpsum::output_name)
               ? 1
               : 0;
}

// The words a check's text line gives for the diagnosis of its JSON
// record (its "diagnosis", "input" and "output"), "" for none: the page
// shows them beside the folder.  Memory the caller frees with free; null
// when there is no room for it.
char* gpsum_page_diagnosis_words(const char* name, const char* input_name, const char* output_name) {
    std::string words = gpsum::cli::diagnosis_words(gpsum::cli::diagnosis_named(name), input_name, output_name);
    auto* copy = static_cast<char*>(std::malloc(words.size() + 1));
    if (copy != nullptr) std::memcpy(copy, words.c_str(), words.size() + 1);
    return copy;
}

}  // extern "C"
