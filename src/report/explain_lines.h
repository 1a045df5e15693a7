// The lines of an explanation, worded from its record's facts: the text
// shows each with its label, JSON keys each text by its item.
#pragma once

#include "report/explain_item.h"
#include "report/folder_record.h"

#include <optional>
#include <string>
#include <vector>

namespace gpsum::cli {

// A number of the run, as the text shows it: the decimal and the extended
// real's fields in hexadecimal; single is the power's own bits (empty for
// an extended value).
struct explained_value {
    std::string decimal, field, mantissa, single;
};

struct explain_line {
    explain_item item;
    std::string label;
    std::string text;
    std::optional<explained_value> value;
};

// The lines of an explained folder, in order (none for one that could not
// be entered).
std::vector<explain_line> explain_lines(const folder_record& r);

}  // namespace gpsum::cli
