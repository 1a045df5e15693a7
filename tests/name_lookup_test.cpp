// The folder's names looked up once: a run over a name lookup finds its two
// files in any case, lists the folder only when an exact name is missing,
// and never opens or creates a name that several entries match.
#include "numfiles/name_lookup.h"
#include "support/memory_files.h"
#include "progression/run.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace gpsum_test {
namespace {

namespace dos = gpsum::dos;
using call = dos::memory_files::call;
using fate = gpsum::output_fate;

struct lookup_row {
    const char* name;
    std::map<std::string, std::string> before;  // the folder's files
    int listings;
    std::string input_used, output_used;
    std::string input_ambiguity, output_ambiguity;
    int status;
    fate output;
    std::map<std::string, std::string> after;
};

TEST(name_lookup, a_run_finds_its_files_in_any_case) {
    const std::string in = "3 5 2 4 8";
    // clang-format off
    const lookup_row rows[] = {
        {"no output yet: one listing looks for it in another case", {{"ievads.txt", in}}, 1, "ievads.txt",
         "izvads.txt", "", "", 0, fate::written, {{"ievads.txt", in}, {"izvads.txt", "48"}}},
        {"both exact: no listing", {{"ievads.txt", in}, {"izvads.txt", "old"}}, 0, "ievads.txt", "izvads.txt", "", "",
         0, fate::written, {{"ievads.txt", in}, {"izvads.txt", "48"}}},
        {"both exact beside other cases: no listing",
         {{"ievads.txt", in}, {"IEVADS.TXT", "1 2 3 4"}, {"izvads.txt", "x"}, {"IZVADS.TXT", "y"}}, 0, "ievads.txt",
         "izvads.txt", "", "", 0, fate::written,
         {{"ievads.txt", in}, {"IEVADS.TXT", "1 2 3 4"}, {"izvads.txt", "48"}, {"IZVADS.TXT", "y"}}},
        {"input in capitals: one listing, the output made in lower case", {{"IEVADS.TXT", in}}, 1, "IEVADS.TXT",
         "izvads.txt", "", "", 0, fate::written, {{"IEVADS.TXT", in}, {"izvads.txt", "48"}}},
        {"both in capitals: one listing serves both", {{"IEVADS.TXT", in}, {"IZVADS.TXT", "old"}}, 1, "IEVADS.TXT",
         "IZVADS.TXT", "", "", 0, fate::written, {{"IEVADS.TXT", in}, {"IZVADS.TXT", "48"}}},
        {"output in mixed case", {{"ievads.txt", in}, {"Izvads.Txt", "old"}}, 1, "ievads.txt", "Izvads.Txt", "", "",
         0, fate::written, {{"ievads.txt", in}, {"Izvads.Txt", "48"}}},
        {"two outputs: neither written, none created", {{"ievads.txt", in}, {"IZVADS.TXT", "a"}, {"Izvads.txt", "b"}},
         1, "ievads.txt", "izvads.txt", "", "IZVADS.TXT Izvads.txt", 1, fate::ambiguous,
         {{"ievads.txt", in}, {"IZVADS.TXT", "a"}, {"Izvads.txt", "b"}}},
        {"two inputs: neither read", {{"IEVADS.TXT", in}, {"Ievads.txt", "1 2 3 4"}}, 1, "ievads.txt", "izvads.txt",
         "IEVADS.TXT Ievads.txt", "", 1, fate::written,
         {{"IEVADS.TXT", in}, {"Ievads.txt", "1 2 3 4"}, {"izvads.txt", "0"}}},
        {"no input in any case", {{"other.txt", in}}, 1, "ievads.txt", "izvads.txt", "", "", 1, fate::written,
         {{"other.txt", in}, {"izvads.txt", "0"}}},
    };
    // clang-format on
    for (const lookup_row& row : rows) {
        SCOPED_TRACE(row.name);
        dos::memory_files files;
        for (const auto& [name, bytes] : row.before) files.files[name].bytes = bytes;
        gpsum::name_lookup names(files);
        gpsum::outcome o = gpsum::run(names);
        EXPECT_EQ(files.calls(call::list), row.listings);
        EXPECT_EQ(names.name_used(gpsum::input_name), row.input_used);
        EXPECT_EQ(names.name_used(gpsum::output_name), row.output_used);
        EXPECT_EQ(names.ambiguity(gpsum::input_name), row.input_ambiguity);
        EXPECT_EQ(names.ambiguity(gpsum::output_name), row.output_ambiguity);
        EXPECT_EQ(o.status, row.status);
        EXPECT_EQ(o.output, row.output);
        std::map<std::string, std::string> after;
        for (const auto& [name, file] : files.files) after[name] = file.bytes;
        EXPECT_EQ(after, row.after);
        EXPECT_EQ(files.open_handles(), 0);
    }
}

// Names other than the two pass as they are, and a later call on a name
// found in another case goes straight to that entry.
TEST(name_lookup, other_names_pass_and_a_found_name_stays_found) {
    dos::memory_files files;
    files.files["IEVADS.TXT"].bytes = "1";
    gpsum::name_lookup names(files);
    EXPECT_EQ(names.get_attributes("Ievads.txt").error, dos::error_file_not_found);
    EXPECT_EQ(files.calls(call::list), 0);
    EXPECT_TRUE(names.get_attributes(gpsum::input_name).ok());
    int looks = files.calls(call::get_attributes);
    EXPECT_TRUE(names.get_attributes(gpsum::input_name).ok());
    EXPECT_EQ(files.calls(call::get_attributes), looks + 1);
    EXPECT_EQ(files.calls(call::list), 1);
}

// A listing made for the input that still shows izvads.txt, which has been
// renamed since, is no answer for the output: the folder is listed again.
TEST(name_lookup, a_listing_older_than_the_miss_is_made_again) {
    dos::memory_files files;
    files.files["IEVADS.TXT"].bytes = "3 5 2 4 8";
    files.files["izvads.txt"].bytes = "48";
    gpsum::name_lookup names(files);
    dos::result input = names.open(gpsum::input_name, dos::access::read_only);
    ASSERT_TRUE(input.ok());
    names.close(static_cast<std::int16_t>(input.value));
    EXPECT_EQ(files.calls(call::list), 1);
    files.files["IZVADS.TXT"] = files.files["izvads.txt"];
    files.files.erase("izvads.txt");
    EXPECT_TRUE(names.get_attributes(gpsum::output_name).ok());
    EXPECT_EQ(files.calls(call::list), 2);
    EXPECT_EQ(names.name_used(gpsum::output_name), "IZVADS.TXT");
    EXPECT_EQ(names.name_used(gpsum::input_name), "IEVADS.TXT");
}

// The candidates of an ambiguous name are named in byte order, in whatever
// order the folder (a file system's hash, an archive's entries) gives them.
TEST(name_lookup, the_candidates_in_byte_order) {
    // clang-format off
    const std::vector<std::string> orders[] = {
        {"IEVADS.TXT", "Ievads.txt", "ievads.TXT"},
        {"ievads.TXT", "Ievads.txt", "IEVADS.TXT"},
        {"Ievads.txt", "ievads.TXT", "IEVADS.TXT"},
    };
    // clang-format on
    for (const std::vector<std::string>& order : orders) {
        SCOPED_TRACE(order[0]);
        dos::memory_files files;
        gpsum::name_lookup names(files);
        names.seed(order);
        EXPECT_EQ(names.open(gpsum::input_name, dos::access::read_only).error, dos::error_ambiguous_name);
        EXPECT_EQ(names.ambiguity(gpsum::input_name), "IEVADS.TXT Ievads.txt ievads.TXT");
    }
}

}  // namespace
}  // namespace gpsum_test
