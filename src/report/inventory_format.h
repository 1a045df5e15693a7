// The text of an inventory: a heading line, then one line a folder,
//
//   DIGEST DIGEST FOLDER
//
// the SHA-256 of its ievads.txt and of its izvads.txt, 64 lowercase hex
// digits each, or "-" for a file that is not there, and the folder's name
// as the reports' lines show it: escaped as line_name escapes it, the
// line then marked with a leading backslash.  Lines that begin with '#'
// say nothing of a folder.
#pragma once

#include "report/folder_record.h"

#include <string>
#include <string_view>

namespace gpsum::cli {

inline constexpr const char* inventory_heading = "# gpsum inventory 1: sha256(ievads.txt) sha256(izvads.txt) folder\n";

// The line of a record that was digested, ending in a line feed.
std::string inventory_line(const folder_record& r);

struct inventory_row {
    std::string folder;
    std::string input_digest;  // empty: no ievads.txt
    std::string output_digest;
};

enum class inventory_read { row, remark, bad };

// One line, without its line feed: a row, a line that says nothing of a
// folder (a remark, or empty), or one that is neither.
inventory_read read_inventory_line(std::string_view line, inventory_row& row);

}  // namespace gpsum::cli
