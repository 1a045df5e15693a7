// A check's diagnosis remakes the result from the input its own run read,
// never from what the folder holds by the time of the remaking: an input
// changed, removed or turned into a directory between the two runs gives
// no variant.  And the unit computes as the program does after a remaking.
#include "support/memory_files.h"
#include "jobs/folder_job.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace gpsum_test {
namespace {

using namespace gpsum::cli;
namespace dos = gpsum::dos;
using call = dos::memory_files::call;

// "3 5 2 4 8" gives 48, and 48.000001 under 24-bit precision; "3 5 1 2 4"
// gives 24 under every variant.
constexpr const char* made_at_24 = "48.000001";

struct remake_case {
    const char* name;
    const char* read_by_check;
    // What ievads.txt is once the check's run is over; nullopt: removed.
    std::optional<std::string> then;
    bool then_directory = false;
    const char* expected;  // the check's run's bytes
    diagnosis diagnosed;
};

TEST(check_remake, only_the_input_the_check_read_is_remade) {
    const remake_case cases[] = {
        {"unchanged", "3 5 2 4 8", "3 5 2 4 8", false, "48", diagnosis::precision_24},
        {"replaced_by_one_that_was_made_so", "3 5 1 2 4", "3 5 2 4 8", false, "24", diagnosis::none},
        {"replaced_by_another", "3 5 2 4 8", "3 5 1 2 4", false, "48", diagnosis::none},
        {"same_length_other_bytes", "3 5 2 4 8", "3 5 2 4 9", false, "48", diagnosis::none},
        {"removed", "3 5 2 4 8", std::nullopt, false, "48", diagnosis::none},
        {"made_a_directory", "3 5 2 4 8", "", true, "48", diagnosis::none},
    };
    for (const remake_case& c : cases) {
        SCOPED_TRACE(c.name);
        dos::memory_files files;
        files.files["ievads.txt"].bytes = c.read_by_check;
        files.files["izvads.txt"].bytes = made_at_24;
        gpsum::name_lookup names(files);
        check_run run = run_for_check(names);
        if (c.then) {
            files.files["ievads.txt"].bytes = *c.then;
            files.files["ievads.txt"].directory = c.then_directory;
        } else {
            files.files.erase("ievads.txt");
        }
        folder_record r = new_record(record_kind::check, "f");
        finish_check(r, run, names, true);
        EXPECT_EQ(r.came_to, outcome_kind::mismatch);
        EXPECT_EQ(r.expected, c.expected);
        EXPECT_EQ(r.diagnosed, c.diagnosed);
        // Nothing was written, created or removed: the remakings' writes
        // went to the capture.
        EXPECT_EQ(files.files["izvads.txt"].bytes, made_at_24);
        EXPECT_EQ(files.calls(call::create), 0);
        EXPECT_EQ(files.calls(call::write), 0);
        EXPECT_EQ(files.calls(call::remove), 0);
    }
}

// A folder checked after a remaking under 24 bits is computed at 64.
TEST(check_remake, the_next_run_computes_as_the_program) {
    dos::memory_files first;
    first.files["ievads.txt"].bytes = "3 5 2 4 8";
    first.files["izvads.txt"].bytes = made_at_24;
    gpsum::name_lookup first_names(first);
    folder_record r = new_record(record_kind::check, "f");
    finish_check(r, run_for_check(first_names), first_names, true);
    ASSERT_EQ(r.diagnosed, diagnosis::precision_24);

    dos::memory_files next;
    next.files["ievads.txt"].bytes = "3 5 2 4 8";
    gpsum::name_lookup next_names(next);
    EXPECT_EQ(run_for_check(next_names).captured, "48");
}

}  // namespace
}  // namespace gpsum_test
