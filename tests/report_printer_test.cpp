// The reports of real folders' records: the paired printer is the text
// printer's lines then the JSON printer's, record by record, and a record
// holds its verdict, its stop and its explanation as values.
#include "jobs/explain.h"
#include "jobs/folder_job.h"
#include "progression/error_stop.h"
#include "progression/fp_environment.h"
#include "report/inventory_format.h"
#include "report/report_printer.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace gpsum_test {
namespace {

using namespace gpsum;
using namespace gpsum::cli;

// Rows fill this by position, so each must spell out output_is_folder despite its default, while
// case_sensitive comes last and can be left off.
struct folder_case {
    const char* name;
    std::vector<std::pair<const char*, const char*>> files;  // name, bytes
    bool output_is_folder = false;
    outcome_kind came_to;  // what the check came to
    int status;            // the check's exit status
    // 3 in the two rows whose input ends in Divide by 0, and 0 in the others; those two still exit
    // with status 0, since a stop counts as OK.
    int fault_index;
    // True when izvads.txt is there but is a directory or ambiguous. A missing or different output
    // leaves it false, and so does both_ambiguous, where the input fails first.
    bool failed_on_output;
    const char* verdict;  // the check's text after "FOLDER: "
    // Two names that differ only in case: no such folder on Windows.
    bool case_sensitive = false;
};

// The ok row must stay first: the explanation test takes cases[0] and checks numbers that belong
// to its input.
const folder_case cases[] = {
    {"ok", {{"ievads.txt", "3 5 2 4 8"}, {"izvads.txt", "48"}}, false, outcome_kind::ok, 0, 0, false, "OK"},
    {"mismatch",
     {{"ievads.txt", "3 5 2 4 8"}, {"izvads.txt", "47"}},
     false,
     outcome_kind::mismatch,
     1,
     0,
     false,
     "FAILED (has \"47\", gives \"48\")"},
    {"missing",
     {{"ievads.txt", "3 5 2 4 8"}},
     false,
     outcome_kind::no_output,
     1,
     0,
     false,
     "FAILED (no izvads.txt, gives \"48\")"},
    {"output_folder",
     {{"ievads.txt", "3 5 2 4 8"}},
     true,
     outcome_kind::output_unreadable,
     1,
     0,
     true,
     "FAILED (izvads.txt is a directory, gives \"48\")"},
    {"output_ambiguous",
     {{"ievads.txt", "3 5 2 4 8"}, {"Izvads.txt", "48"}, {"IZVADS.TXT", "48"}},
     false,
     outcome_kind::ambiguous,
     1,
     0,
     true,
     "FAILED (izvads.txt is ambiguous: IZVADS.TXT Izvads.txt, gives \"48\")",
     true},
    // Both ambiguous: the input's problem is the reason, and the run gives nothing.
    {"both_ambiguous",
     {{"Ievads.txt", "3 5 2 4 8"}, {"IEVADS.TXT", "3"}, {"Izvads.txt", "48"}, {"IZVADS.TXT", "48"}},
     false,
     outcome_kind::ambiguous,
     1,
     0,
     false,
     "FAILED (ievads.txt is ambiguous: IEVADS.TXT Ievads.txt)",
     true},
    {"no_input",
     {{"izvads.txt", "48"}},
     false,
     outcome_kind::input_unreadable,
     1,
     0,
     false,
     "FAILED (ievads.txt: No such file or directory)"},
    {"stop",
     {{"ievads.txt", "3 5 0 1 2"}, {"izvads.txt", "1"}},
     false,
     outcome_kind::stops_unverified,
     0,
     3,
     false,
     "OK (stops: Divide by 0; izvads.txt left as it was: \"1\")"},
    {"stop_bare", {{"ievads.txt", "3 5 0 1 2"}}, false, outcome_kind::stops, 0, 3, false, "OK (stops: Divide by 0)"},
};

// googletest builds a new fixture for each test, so each gets its own dir_ and two tests can make
// folders of the same names. Within one test the case names must differ.
class records : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(fp_install()); }

    // Lays a case out on disk and returns its path. The folder has to exist before write_file puts
    // anything in it.
    std::string make(const folder_case& c) {
        std::string folder = dir_.file(c.name);
        std::filesystem::create_directory(folder);
        for (const auto& [name, bytes] : c.files) write_file(folder + "/" + name, bytes);
        // Takes the output's name with a directory, so a row that sets this lists no izvads.txt
        // among its files.
        if (c.output_is_folder) std::filesystem::create_directory(folder + "/izvads.txt");
        return folder;
    }

    temp_dir dir_;
};

list_entry entry_of(const std::string& folder) {
    list_entry e;
    e.folder = folder;
    return e;
}

// The paired printer gives the text's lines, then the JSON's.
void expect_paired(const folder_record& r) {
    // One record is printed three times by printers that differ only in their options, so a
    // difference in the output comes from the printer and not from a second check.
    folder_report text = make_printer({})->print(r);
    folder_report json = make_printer({.json = true})->print(r);
    folder_report both = make_printer({.both = true})->print(r);
    EXPECT_EQ(both.out, text.out + json.out);
    EXPECT_EQ(both.err, text.err + json.err);
    // The pair's status and outcome are held to the text report's; the JSON report's own are not
    // compared here.
    EXPECT_EQ(both.status, text.status);
    EXPECT_EQ(both.came_to, text.came_to);
}

TEST_F(records, a_check_holds_its_verdict_and_stop_as_values) {
    for (const folder_case& c : cases) {
#ifdef _WIN32
        if (c.case_sensitive) continue;
#endif
        SCOPED_TRACE(c.name);
        folder_record r = check_folder(entry_of(make(c)), batch_rules(false, false, nullptr));
        EXPECT_EQ(r.came_to, c.came_to);
        EXPECT_EQ(r.status(), c.status);
        EXPECT_EQ(r.fault_index, c.fault_index);
        EXPECT_EQ(r.failed_on_output, c.failed_on_output);
        // The whole output is compared, so verdict must be everything after the folder's path, up
        // to a single closing newline.
        EXPECT_EQ(make_printer({})->print(r).out, r.folder + ": " + c.verdict + "\n");
    }
}

TEST_F(records, the_paired_printer_is_the_text_then_the_json) {
    for (const folder_case& c : cases) {
#ifdef _WIN32
        if (c.case_sensitive) continue;
#endif
        SCOPED_TRACE(c.name);
        // The path is kept because three jobs use the same folder. The check goes first, so its
        // record describes the files just as make left them.
        std::string folder = make(c);
        dos::folder_rules rules = batch_rules(false, false, nullptr);
        folder_record checked = check_folder(entry_of(folder), rules);
        expect_paired(checked);
        // One text line and one JSON line: the page takes them in pairs.
        std::string both = make_printer({.both = true})->print(checked).out;
        std::size_t first = both.find('\n');
        // Fatal, because npos + 1 wraps to 0 and the searches below would start again from the
        // front.
        ASSERT_NE(first, std::string::npos);
        // The search starts at the beginning, so this also demands that the text line hold no
        // brace: with the newline at 40, the first brace must be at 41.
        EXPECT_EQ(both.find('{'), first + 1);
        // The second newline is the last byte, which rules out a third line.
        EXPECT_EQ(both.find('\n', first + 1), both.size() - 1);
        expect_paired(explain_folder(folder, false));
        expect_paired(run_folder(entry_of(folder), rules));
    }
    // This path is only named, never created, so the outcome is not_a_folder and not the
    // input_unreadable of a folder that lacks its input.
    folder_record gone = check_folder(entry_of(dir_.file("absent")), batch_rules(false, false, nullptr));
    EXPECT_EQ(gone.came_to, outcome_kind::not_a_folder);
    expect_paired(gone);
    expect_paired(explain_folder(dir_.file("absent"), false));
}

TEST_F(records, an_explanation_holds_the_runs_values) {
    std::string folder = make(cases[0]);
    folder_record r = explain_folder(folder, false);
    const explain_facts& f = r.explained;
    EXPECT_TRUE(f.opened);
    EXPECT_EQ(f.at, run_step::done);
    // The input is 3 5 2 4 8: after the two counts, the three reads are 2, 4 and 8.
    EXPECT_EQ(f.member_reads, 3u);
    EXPECT_FALSE(f.ir_failed || f.max_failed || f.member_failed || f.members_short || f.ratio_one);
    EXPECT_EQ(f.first_count.count, 5u);
    EXPECT_EQ(f.second_count.count, 3u);
    EXPECT_TRUE(f.where.known);
    // The input is nine bytes long, five digits and four spaces, so the offset is at its end.
    EXPECT_EQ(f.where.offset, 9u);
    // Doubling on from 2 4 8, five terms add up to 62 and three to 14; 62 - 14 is 48.
    EXPECT_EQ(r.result, "48");

    std::filesystem::create_directory(dir_.file("refused"));
    // A directory under the input's name exists but can't be opened as a file. Its parent is made
    // first, since create_directory makes one level only.
    std::filesystem::create_directory(dir_.file("refused/ievads.txt"));
    folder_record refused = explain_folder(dir_.file("refused"), false);
    EXPECT_FALSE(refused.explained.opened);
    EXPECT_TRUE(refused.explained.input_is_directory);
    EXPECT_EQ(refused.explained.open_error, dos::error_access_denied);
    EXPECT_EQ(refused.run_status, 1);
}

}  // namespace
}  // namespace gpsum_test

// An inventory's lines: a record's line read back to its name and digests,
// whatever bytes the name holds, and the lines that are none refused.
TEST(inventory_lines, a_line_reads_back_to_its_record) {
    const std::string a(64, 'a'), f(64, 'f');
    // An empty digest is written as a dash. A folder named "-" looks the same and is told apart by
    // its place. A leading backslash marks a line whose name is escaped: newline, backslash, 0x1B
    // and the stray 0xFF are escaped, while the valid UTF-8 é stays as it is.
    struct line_case {
        std::string folder, input, output, line;
    } lines[] = {
        {"hd/00034", a, f, a + " " + f + " hd/00034\n"},
        {"no output", a, "", a + " - no output\n"},
        {"-", "", "", "- - -\n"},
        {"odd\nna\\me\x1b", a, "", "\\" + a + " - odd\\nna\\\\me\\x1B\n"},
        {"caf\xc3\xa9 \xff", "", f, "\\- " + f + " caf\xc3\xa9 \\xFF\n"},
    };
    for (const line_case& c : lines) {
        gpsum::cli::folder_record r;
        r.folder = c.folder;
        r.input_digest = c.input;
        r.output_digest = c.output;
        // Set by hand, since no job fills this record in.
        r.digested = true;
        std::string line = gpsum::cli::inventory_line(r);
        EXPECT_EQ(line, c.line);
        gpsum::cli::inventory_row row;
        // The reader takes a line without its newline, so the last byte is cut off. A refusal is
        // fatal, as the row's fields would then mean nothing.
        ASSERT_EQ(gpsum::cli::read_inventory_line(std::string_view(line).substr(0, line.size() - 1), row),
                  gpsum::cli::inventory_read::row)
            << line;
        EXPECT_EQ(row.folder, c.folder);
        EXPECT_EQ(row.input_digest, c.input);
        EXPECT_EQ(row.output_digest, c.output);
    }
}

TEST(inventory_lines, what_is_no_line_is_refused) {
    using gpsum::cli::inventory_read;
    const std::string a(64, 'a');
    // The bad rows each break one rule: an empty or absent name, a missing field, a digest of 63
    // digits or in capitals, a doubled space, an unknown or cut-off escape. The last row has the
    // same \q as a bad one but no leading backslash, so its backslash is an ordinary character.
    const std::pair<std::string, inventory_read> lines[] = {
        {"", inventory_read::remark},
        {gpsum::cli::inventory_heading, inventory_read::remark},
        {"# - - x", inventory_read::remark},
        {"- - ", inventory_read::bad},
        {"- -", inventory_read::bad},
        {"- x", inventory_read::bad},
        {a.substr(1) + " - x", inventory_read::bad},
        {std::string(64, 'A') + " - x", inventory_read::bad},
        {a + "  - x", inventory_read::bad},
        {"\\- - a\\q", inventory_read::bad},
        {"\\- - a\\x4", inventory_read::bad},
        {"\\- - a\\", inventory_read::bad},
        {"- - a\\q", inventory_read::row},
    };
    for (const auto& [line, read] : lines) {
        gpsum::cli::inventory_row row;
        EXPECT_EQ(gpsum::cli::read_inventory_line(line, row), read) << line;
    }
}
