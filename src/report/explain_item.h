// The lines an explanation can hold, in the order they come, and the key
// of each in explain --json, where every one is present (null when the run
// did not reach it or it does not apply), so that a program finds the same
// keys in every record.
#pragma once

#include <array>
#include <cstddef>

namespace gpsum::cli {

enum class explain_item : unsigned char {
    arithmetic,         // the variant the run was made under, for explain --as
    ievads_txt,         // how the input was opened
    ir,                 // N
    max,                // M
    members_read,       // reads that stored a member
    reading_stopped,    // where and why the reads ended
    read_error,         // the system refused a read
    maz,                // smallest member
    maz2,               // second smallest member
    note,               // the bound 999999 kept
    q,                  // the ratio
    ratio_one,          // the case of the ratio 1
    first_power_loop,   // its iterations
    jauda,              // its power
    rez,                // the sum of the first M terms
    second_power_loop,  // its iterations
    kvadr,              // its power
    rez2,               // the sum of the first N terms, or the result of the ratio 1
    rez3,               // the result
    stopped,            // where the run stopped, and why
    standard_error,     // the stop's two lines
    izvads_txt,         // what became of the output
    form,               // fixed or scientific
    text,               // the result's bytes (JSON: "result")
    status,             // the status and its reason (JSON: "status", "reason")
};

inline constexpr std::array explain_keys = {
    "arithmetic",
    "ievads_txt",
    "ir",
    "max",
    "members_read",
    "reading_stopped",
    "read_error",
    "maz",
    "maz2",
    "note",
    "q",
    "ratio_one",
    "first_power_loop",
    "jauda",
    "rez",
    "second_power_loop",
    "kvadr",
    "rez2",
    "rez3",
    "stopped",
    "standard_error",
    "izvads_txt",
    "form",
    "text",
    "status",
};
static_assert(explain_keys.size() == static_cast<std::size_t>(explain_item::status) + 1);

inline const char* explain_key(explain_item item) { return explain_keys[static_cast<std::size_t>(item)]; }

}  // namespace gpsum::cli
