// End to end: the built gpsum in a fresh directory per case, with a given
// "ievads.txt" and perhaps an older "izvads.txt"; the output file, both
// output streams and the exit status are compared byte for byte.  Every
// folder of examples/ is one such case.
#include "gpsum_process.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace gpsum_test {
namespace {

// The CR LF pairs belong to the expected bytes: expect_run compares standard error whole, so a
// bare LF would fail.
const std::string divide_by_zero = "Floating point error: Divide by 0.\r\nAbnormal program termination\r\n";
const std::string domain = "Floating point error: Domain.\r\nAbnormal program termination\r\n";
const std::string overflow = "Floating point error: Overflow.\r\nAbnormal program termination\r\n";

// The tables fill this by position, so the order of the fields matters. A row of three values
// means a silent run with status 0, and {} in third place means that no output file may exist.
struct run_case {
    std::string name;
    std::optional<std::string> input;   // nullopt: no "ievads.txt"
    std::optional<std::string> output;  // nullopt: "izvads.txt" must not exist
    // 0 is a written result, 1 a file that could not be read or written, 3 an error stop. Status 1
    // can still come with an output: a missing input writes "0".
    int status = 0;
    std::string err;
};

// The captured streams get a directory of their own, so the one gpsum runs in holds nothing but
// the files of the case.
struct case_dirs {
    temp_dir capture;
    temp_dir work;
    std::string input() const { return work.file("ievads.txt"); }
    std::string output() const { return work.file("izvads.txt"); }
};

// Keeps a missing file apart from an empty one: nullopt against "". It reads whatever exists under
// the name, so the case where izvads.txt is a directory makes its own checks instead.
std::optional<std::string> output_of(const case_dirs& dirs) {
    if (!std::filesystem::exists(dirs.output())) return std::nullopt;
    return read_file(dirs.output());
}

// Reads neither the name nor the input of the case, so callers may leave both blank. Standard
// output has no field because it must be empty in every case. The checks are EXPECT, so one
// failing run shows all its differences at once.
void expect_run(const run_case& c, const run_result& r, const case_dirs& dirs) {
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(output_of(dirs), c.output);
}

void run_table(const std::vector<run_case>& cases) {
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Made anew for each case, so an izvads.txt left by one run cannot satisfy the next.
        case_dirs dirs;
        // Without an input nothing is written, and gpsum meets a directory that has no ievads.txt.
        if (c.input) write_file(dirs.input(), *c.input);
        run_result r = run_gpsum(dirs.work.path().string(), dirs.capture);
        expect_run(c, r, dirs);
    }
}

std::string repeat(char c, std::size_t count) { return std::string(count, c); }

// The read-only attribute: the owner's write bit on POSIX, the attribute
// itself on Windows (which std::filesystem maps to the same bits).
void make_read_only(const std::string& name) {
    // The remove option clears these three bits and keeps the others; without it the call would
    // replace the whole mode.
    std::filesystem::permissions(name,
                                 std::filesystem::perms::owner_write | std::filesystem::perms::group_write |
                                     std::filesystem::perms::others_write,
                                 std::filesystem::perm_options::remove);
}
bool is_read_only(const std::string& name) {
    return (std::filesystem::status(name).permissions() & std::filesystem::perms::owner_write) ==
           std::filesystem::perms::none;
}

// The input is N, M and then the members; the result is the sum of the first M terms less the sum
// of the first N. For "3 5 2 4 8" the two smallest members give the ratio 4 / 2 = 2, and 62 - 14 =
// 48. Only those two members matter, which is why their order does not.
TEST(end_to_end, progression_results) {
    // The sentinel 999999 is the starting bound for the smallest member. With the single member 2
    // it becomes the second smallest, so the ratio is 499999.5, and terms two and three add up to
    // about 5e+11.
    run_table({
        {"the road of 3 5 2 4 8", "3 5 2 4 8", "48"},
        {"member order does not matter", "3 5 8 2 4", "48"},
        {"ratio 1.5, exact powers", "3 5 2 3 4.5", "16.875"},
        {"repeated smallest: ratio exactly 1", "3 7 5 5 5", "20"},
        {"no members: the sentinel", "0 5", "999999"},
        {"nothing to sum", "0 0", "0"},
        {"one member: the sentinel is the second smallest", "1 3 2", "5e+11"},
        {"single-precision powers of 3", "3 20 1 3 9", "1.743392e+09"},
        {"single-precision powers of 1.1", "2 10 1 1.1", "13.837426"},
        {"two members missing", "4 6 2 4", "96"},
        {"fractional count", "2.5 4 1 2 4", "8"},
        {"line ends and tabs", "3\r\n5\r\n2\t4\r\n8\r\n", "48"},
        {"a zero only second smallest", "3 5 -2 0 4", "0"},
        {"2^127 fits a single", "3 127 1 2 4", "1.701412e+38"},
        {"powers sink to a denormal single", "2 140 -2 -1", "-1"},
        {"a denormal result is written as 0", "2 3 1e-4940 1e-4940", "0"},
        {"a missing trailing member", "3 5 2 4", "48"},
        {"counts above 32767 count on", "40000 40000 2", "0"},
        {"negative counts run no loop", "-3 -5 2 4", "0"},
        {"Ctrl-Z ends the data",
         "3 5 2 4 8\x1a"
         "9 9",
         "48"},
        {"missing input: both counts zero", std::nullopt, "0", 1},
        {"empty input", "", "0"},
    });
}

// Bounds far beyond what a literal loop could count, with results checked
// against literal runs up to the fixed points they reach.
TEST(end_to_end, any_bound_in_bounded_time) {
    // No row carries a time limit: a loop that took each of 10^4932 steps would simply not come
    // back. Once the power has sunk to a fixed size, a negative ratio only flips its sign, so an
    // odd and an even count end differently. In the row with ir 10^20 the larger count is N:
    // -3.875 - (-4) = 0.125.
    run_table({
        {"max 10^9, sinking to a denormal fixed point", "2 1000000000 -1 -0.9999999", "-9999997.615814"},
        {"max 10^30, the same fixed point", "2 1e30 -1 -0.9999999", "-9999997.615814"},
        {"max 10^4932, the same fixed point", "2 1e4932 -1 -0.9999999", "-9999997.615814"},
        {"negative ratio, odd huge count", "2 10000000000000000001 -524288 524287.984375", "-524288.007813"},
        {"negative ratio, even huge count", "2 1e4932 -524288 524287.984375", "0"},
        {"ir 10^20 with a short file", "1e20 5 -2 -1", "0.125"},
        {"max 10^9, rising to overflow", "2 1000000000 1 1.0000001", {}, 3, overflow},
        {"max 10^30, rising to overflow", "2 1e30 1 1.0000001", {}, 3, overflow},
        {"max 10^4932, negative ratio to overflow", "2 1e4932 -1 1.0000001", {}, 3, overflow},
    });
}

TEST(end_to_end, error_stops_leave_izvads_txt_untouched) {
    // Several rows sit just past a limit. 2^128 is beyond the largest single, about 3.4e38, while
    // 2^127 in the first table still fits. 999999 / 1e-4930 and 5 * 1e4932 both pass the largest
    // extended value, about 1.19e4932. A nonzero number over 0 is a divide by zero, but 0 / 0 is a
    // domain error.
    const std::vector<run_case> stops = {
        {"smallest member 0", "3 5 0 1 2", {}, 3, divide_by_zero},
        {"smallest member -0", "3 5 -0 1 2", {}, 3, divide_by_zero},
        {"0 / 0", "2 5 0 0", {}, 3, domain},
        {"quotient beyond range", "1 3 1e-4930", {}, 3, overflow},
        {"ratio-1 product beyond range", "2 1e4932 5 5", {}, 3, overflow},
        {"power store at 2^128", "3 128 1 2 4", {}, 3, overflow},
        {"power store at 10^39", "3 40 1 10 100", {}, 3, overflow},
        {"1 and 4933 zeros", "1 3 1" + repeat('0', 4933), {}, 3, overflow},
        {"4933 nines", "1 3 " + repeat('9', 4933), {}, 3, overflow},
        {"1. and 4933 zeros", "1 3 1." + repeat('0', 4933), {}, 3, overflow},
        {"scaling guard", "1 3 11897314953572317685328772155310080000e4895", {}, 3, overflow},
        {"a non-number member", "3 5 2 x 8", {}, 3, domain},
        {"a non-number first member", "2 5 x 4", {}, 3, domain},
        // The stream failed before the members: each member is the 0 the
        // member variable starts with, and the second one makes maz2 0
        // too, so the ratio is 0 / 0.
        {"M missing", "12", {}, 3, domain},
        {"no member at all", "3 5", {}, 3, domain},
    };
    for (const auto& c : stops) {
        SCOPED_TRACE(c.name);
        // Each stop runs twice, because leaving the output untouched means two things: no file is
        // created, and an existing one keeps its bytes.
        for (bool older : {false, true}) {
            SCOPED_TRACE(older ? "with an older izvads.txt" : "without izvads.txt");
            case_dirs dirs;
            // Dereferenced without a check, so every row of stops must have an input.
            write_file(dirs.input(), *c.input);
            const std::string old_text = "older text\n";
            if (older) write_file(dirs.output(), old_text);
            run_result r = run_gpsum(dirs.work.path().string(), dirs.capture);
            // A copy, since the row is const and its output differs between the two rounds.
            run_case expected = c;
            if (older) expected.output = old_text;
            expect_run(expected, r, dirs);
        }
    }
}

TEST(end_to_end, output_file_cases) {
    // Much longer than the result "48", so a file that was overwritten but not cut to length would
    // show leftover bytes.
    const std::string older(1000, 'o');
    {
        SCOPED_TRACE("1000 bytes of older text");
        case_dirs dirs;
        write_file(dirs.input(), "3 5 2 4 8");
        write_file(dirs.output(), older);
        expect_run({"", {}, "48"}, run_gpsum(dirs.work.path().string(), dirs.capture), dirs);
    }
    {
        SCOPED_TRACE("read-only izvads.txt keeps contents and mode");
        case_dirs dirs;
        write_file(dirs.input(), "3 5 2 4 8");
        write_file(dirs.output(), older);
        make_read_only(dirs.output());
        // The failed write is reported by the status alone: expect_run also wants standard error
        // empty.
        expect_run({"", {}, older, 1}, run_gpsum(dirs.work.path().string(), dirs.capture), dirs);
        EXPECT_TRUE(is_read_only(dirs.output()));
    }
    {
        SCOPED_TRACE("izvads.txt is a directory");
        case_dirs dirs;
        write_file(dirs.input(), "3 5 2 4 8");
        std::filesystem::create_directory(dirs.output());
        run_result r = run_gpsum(dirs.work.path().string(), dirs.capture);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out + r.err, "");
        EXPECT_TRUE(std::filesystem::is_directory(dirs.output()));
        // Nothing may be left inside the directory either, such as a result written under another
        // name.
        EXPECT_TRUE(std::filesystem::is_empty(dirs.output()));
    }
#ifndef _WIN32
    {
        SCOPED_TRACE("izvads.txt links to /dev/null");
        case_dirs dirs;
        write_file(dirs.input(), "3 5 2 4 8");
        // Opening and writing succeed here and the bytes vanish, so the run counts as a success
        // although there is no text to compare.
        std::filesystem::create_symlink("/dev/null", dirs.output());
        run_result r = run_gpsum(dirs.work.path().string(), dirs.capture);
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.out + r.err, "");
        // The link itself must survive: a run that replaced izvads.txt with a new file would fail
        // here.
        EXPECT_TRUE(std::filesystem::is_symlink(dirs.output()));
    }
    {
        SCOPED_TRACE("izvads.txt links to /dev/full");
        case_dirs dirs;
        write_file(dirs.input(), "3 5 2 4 8");
        // /dev/full opens normally and then refuses the data with a "no space left" error, so this
        // covers a failure after the open, unlike the read-only case.
        std::filesystem::create_symlink("/dev/full", dirs.output());
        run_result r = run_gpsum(dirs.work.path().string(), dirs.capture);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out + r.err, "");
    }
#endif
    {
        SCOPED_TRACE("ievads.txt is a directory");
        case_dirs dirs;
        std::filesystem::create_directory(dirs.input());
        // An input that cannot be read acts like a missing one: both counts are zero, "0" is still
        // written, and the status is 1.
        expect_run({"", {}, "0", 1}, run_gpsum(dirs.work.path().string(), dirs.capture), dirs);
    }
    {
        SCOPED_TRACE("read-only ievads.txt is read");
        case_dirs dirs;
        write_file(dirs.input(), "3 5 2 4 8");
        make_read_only(dirs.input());
        expect_run({"", {}, "48"}, run_gpsum(dirs.work.path().string(), dirs.capture), dirs);
    }
}

// The folders of examples/, sorted by name; GPSUM_EXAMPLES_DIR is their
// parent in the source tree.
std::vector<std::string> example_folders() {
    std::vector<std::string> names;
    std::error_code error;
    // With the error code, a missing directory gives an empty list instead of an exception. That
    // matters because the list is also built while the tests are being registered, before any of
    // them runs.
    for (const auto& entry : std::filesystem::directory_iterator(GPSUM_EXAMPLES_DIR, error))
        if (entry.is_directory()) names.push_back(entry.path().filename().string());
    // Directory iteration has no defined order, so sorting keeps the order of the tests the same
    // from host to host.
    std::sort(names.begin(), names.end());
    return names;
}

// Discovery that finds nothing would otherwise pass without a word.
TEST(end_to_end, examples_are_found) { EXPECT_FALSE(example_folders().empty()) << GPSUM_EXAMPLES_DIR; }

// Adds nothing to the fixture; its parameter is the name of one example folder.
class example : public testing::TestWithParam<std::string> {};

// A folder holds ievads.txt and either the izvads.txt that a run writes,
// with status 0, or the two lines of an error stop on standard error,
// with status 3 and no izvads.txt.
TEST_P(example, runs_as_recorded) {
    const std::filesystem::path folder = std::filesystem::path(GPSUM_EXAMPLES_DIR) / GetParam();
    const bool writes = std::filesystem::exists(folder / "izvads.txt");
    const bool stops = std::filesystem::exists(folder / "expected-stderr.txt");
    // Two bools that must differ: a folder with both files fails, and so does one with neither.
    // ASSERT ends the test here, before a run with no clear expectation.
    ASSERT_NE(writes, stops) << folder.string() << " needs izvads.txt or expected-stderr.txt, not both";
    ASSERT_TRUE(std::filesystem::exists(folder / "ievads.txt")) << folder.string();
    // Starts as a silent success without an output file; the two branches below fill in what the
    // folder records, and just one of them applies.
    run_case expected{GetParam(), {}, std::nullopt, 0, ""};
    if (writes) expected.output = read_file((folder / "izvads.txt").string());
    if (stops) {
        expected.status = 3;
        expected.err = read_file((folder / "expected-stderr.txt").string());
    }
    case_dirs dirs;
    // The input is copied out, so the run writes its izvads.txt in the temporary directory and
    // never over the recorded one in the source tree.
    write_file(dirs.input(), read_file((folder / "ievads.txt").string()));
    expect_run(expected, run_gpsum(dirs.work.path().string(), dirs.capture), dirs);
}

// A test's name may hold letters, digits and '_' only.
std::string test_name(const testing::TestParamInfo<std::string>& info) {
    std::string name = info.param;
    // The cast matters because isalnum is undefined for negative values, which a byte above 0x7F
    // can be in a signed char. Folders such as "a-b" and "a_b" would both become "a_b", and
    // GoogleTest rejects duplicate names, so folder names must differ in more than punctuation.
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return name;
}

// The folder ratio-one becomes the test examples/example.runs_as_recorded/ratio_one. Only the
// shown name is changed: GetParam still gives the real folder name, which the test needs to find
// its files.
INSTANTIATE_TEST_SUITE_P(examples, example, testing::ValuesIn(example_folders()), test_name);

}  // namespace
}  // namespace gpsum_test
