// The run as a function: over the in-memory file services with every call
// failing in turn, and many runs in one process (stops among them) over
// real folders, on one thread and on eight.
#include "support/memory_files.h"
#include "platform/process.h"
#include "progression/run.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <thread>
#include <vector>

#ifndef _WIN32
#include <dirent.h>
#include <unistd.h>
#endif

namespace gpsum_test {
namespace {

using call = gpsum::dos::memory_files::call;
using fate = gpsum::output_fate;
namespace dos = gpsum::dos;

// One row: the occurrence-th call of kind which, counted from 1, is made to fail with error, and
// the rest is what the run must then show. The rows fill the members by position, so their order
// matters. With error_none, count makes a short transfer instead: the "write cut short" row lets 1
// byte of "48" through and expects "4" in the file.
struct failing_call {
    std::string name;
    call which;
    int occurrence;
    int error;
    std::uint16_t count = 0;
    bool output_exists = false;  // "older" in izvads.txt beforehand
    int status;
    std::optional<std::string> output;  // nullopt: no izvads.txt
    fate output_fate;
};

// The input used here has the result 48, which equals 16 + 32, the two values after 2, 4, 8 when
// each doubles. Any other content in izvads.txt is therefore a partial write, an emptied file or
// the old text.
TEST(run_over_memory, each_call_failing) {
    const int eio = dos::error_general_failure;
    // clang-format off
    const failing_call rows[] = {
        {"input open refused: both counts 0", call::open, 1, dos::error_access_denied, 0, false, 1, "0", fate::written},
        {"no handle for the input", call::open, 1, dos::error_too_many_open_files, 0, false, 1, "0", fate::written},
        {"first read refused", call::read, 1, eio, 0, false, 1, "0", fate::written},
        {"a read past the data refused: it may have held more", call::read, 2, eio, 0, false, 1, "48", fate::written},
        {"a short first read is no end", call::read, 1, dos::error_none, 4, false, 0, "48", fate::written},
        {"input close fails: nothing looks", call::close, 1, eio, 0, false, 0, "48", fate::written},
        {"output look refused", call::get_attributes, 1, dos::error_access_denied, 0, false, 1, std::nullopt,
         fate::not_openable},
        {"output create refused", call::create, 1, dos::error_access_denied, 0, false, 1, std::nullopt,
         fate::not_openable},
        {"no handle for the output", call::create, 1, dos::error_too_many_open_files, 0, false, 1, std::nullopt,
         fate::not_openable},
        {"existing output open refused", call::open, 2, dos::error_too_many_open_files, 0, true, 1, "older",
         fate::not_openable},
        {"made by another run since the look", call::get_attributes, 1, dos::error_file_not_found, 0, true, 0,
         "48", fate::written},
        {"truncation refused", call::write, 1, eio, 0, true, 1, "older", fate::not_openable},
        {"device query refused: truncated as a file", call::device_info, 1, eio, 0, true, 0, "48", fate::written},
        {"write refused: disk full", call::write, 1, eio, 0, false, 1, "", fate::write_failed},
        {"write cut short", call::write, 1, dos::error_none, 1, false, 1, "4", fate::write_failed},
        {"write after truncation refused", call::write, 2, eio, 0, true, 1, "", fate::write_failed},
        {"output close fails", call::close, 2, eio, 0, false, 1, "48", fate::close_failed},
        {"output seek refused: nothing looks", call::seek, 1, eio, 0, false, 0, "48", fate::written},
    };
    // clang-format on
    for (const failing_call& row : rows) {
        SCOPED_TRACE(row.name);
        dos::memory_files files;
        files.files["ievads.txt"].bytes = "3 5 2 4 8";
        // The old text tells an untouched file ("older") from a truncated one ("") and from a
        // rewritten one ("48").
        if (row.output_exists) files.files["izvads.txt"].bytes = "older";
        // The failure has to be set before the run, on files made afresh for this row. The input
        // is opened first, so the second open is that of an existing output.
        files.fail({row.which, row.occurrence, row.error, row.count});
        gpsum::outcome o = gpsum::run(files);
        EXPECT_EQ(o.status, row.status);
        EXPECT_EQ(o.output, row.output_fate);
        // Looked up with find, since the subscript operator would create an empty entry and an
        // absent file would then look like an empty one.
        auto found = files.files.find("izvads.txt");
        std::optional<std::string> output;
        if (found != files.files.end()) output = found->second.bytes;
        EXPECT_EQ(output, row.output);
        EXPECT_EQ(files.open_handles(), 0);
        EXPECT_EQ(files.error_output, "");
    }
}

// Every call kind failing at its first and second occurrence with each
// plausible error: whatever happens, no handle stays open, the status is 0
// only when the whole result is in the file, and a stop never happens.
TEST(run_over_memory, no_failure_is_reported_as_success) {
    const int errors[] = {dos::error_general_failure, dos::error_access_denied, dos::error_too_many_open_files,
                          dos::error_invalid_handle, dos::error_file_not_found};
    // The kinds are walked as plain numbers and cast back to call, so this relies on the
    // enumerators running from 0 to call_kinds - 1. Each kind gets 2 × 5 × 2 = 20 runs.
    for (int kind = 0; kind < dos::memory_files::call_kinds; ++kind) {
        for (int occurrence = 1; occurrence <= 2; ++occurrence) {
            for (int error : errors) {
                for (bool existing : {false, true}) {
                    SCOPED_TRACE(testing::Message() << "call " << kind << " #" << occurrence << " error " << error
                                                    << (existing ? " over older" : ""));
                    dos::memory_files files;
                    files.files["ievads.txt"].bytes = "3 5 2 4 8";
                    if (existing) files.files["izvads.txt"].bytes = "older";
                    // A run that makes fewer calls of this kind never meets the failure. It then
                    // counts as an ordinary run, and the checks below hold for it as well.
                    files.fail({static_cast<call>(kind), occurrence, error});
                    gpsum::outcome o = gpsum::run(files);
                    // Status 3 is the one a stop gives, as the stop test below expects.
                    ASSERT_NE(o.status, 3);
                    EXPECT_EQ(files.open_handles(), 0);
                    auto found = files.files.find("izvads.txt");
                    bool whole = found != files.files.end() && found->second.bytes == "48";
                    // The check goes one way only. A nonzero status with the whole result in the
                    // file is allowed: a failing output close gives status 1 although "48" is
                    // there.
                    if (o.status == 0) {
                        EXPECT_TRUE(whole);
                        EXPECT_EQ(o.output, fate::written);
                    }
                }
            }
        }
    }
}

// Each input ends in a stop, and an ordinary run follows in the same process to show that the stop
// left nothing behind.
TEST(run_over_memory, a_stop_releases_everything_and_the_next_run_starts_afresh) {
    struct stop_case {
        const char* input;
        int fault;
    };
    // This spells out 10^4933, above the largest 80-bit extended value of about 1.19 × 10^4932.
    // The string must outlive the table below, which keeps only a pointer to its characters.
    std::string long_member = "1 3 1" + std::string(4933, '0');
    // clang-format off
    const stop_case stops[] = {
        {"3 5 0 1 2", 3},
        {"2 5 0 0", 1},
        {"3 128 1 2 4", 4},
        {long_member.c_str(), 4},  // while the input is open
    };
    // clang-format on
    for (const stop_case& s : stops) {
        SCOPED_TRACE(s.input);
        dos::memory_files files;
        files.files["ievads.txt"].bytes = s.input;
        files.files["izvads.txt"].bytes = "older";
        gpsum::outcome o = gpsum::run(files);
        EXPECT_EQ(o.status, 3);
        EXPECT_EQ(o.stop.fault_index, s.fault);
        EXPECT_EQ(o.output, fate::not_reached);
        // The old text must survive, because a stop comes before the output is reached; emptying
        // the file early would break this.
        EXPECT_EQ(files.files["izvads.txt"].bytes, "older");
        EXPECT_EQ(files.open_handles(), 0);
        // The stop writes nothing itself: its lines are the caller's.
        EXPECT_EQ(files.error_output, "");

        // The second run gets its own files, so a wrong result here could only come from state
        // kept outside them.
        dos::memory_files next;
        next.files["ievads.txt"].bytes = "3 5 2 4 8";
        gpsum::outcome again = gpsum::run(next);
        EXPECT_EQ(again.status, 0);
        EXPECT_EQ(next.files["izvads.txt"].bytes, "48");
    }
}

TEST(run_over_memory, the_text_is_the_result_whether_or_not_it_was_written) {
    dos::memory_files files;
    files.files["ievads.txt"].bytes = "3 5 2 3 4.5";
    // The flags after the bytes are positional: the second member makes the file read-only, the
    // third a directory and the fourth a device.
    files.files["izvads.txt"] = {"older", true};
    gpsum::outcome o = gpsum::run(files);
    EXPECT_EQ(o.status, 1);
    EXPECT_EQ(o.output, fate::read_only);
    EXPECT_STREQ(o.text, "16.875");
    EXPECT_EQ(files.files["izvads.txt"].bytes, "older");

    // Only the output entry is replaced between the runs; the input stays, so each run works out
    // the same 16.875.
    files.files["izvads.txt"] = {"", false, true};
    o = gpsum::run(files);
    EXPECT_EQ(o.output, fate::directory);
    files.files["izvads.txt"] = {"kept", false, false, true};
    o = gpsum::run(files);
    EXPECT_EQ(o.status, 0);
    // A device is written to but never truncated.
    EXPECT_EQ(files.files["izvads.txt"].bytes, "kept16.875");
}

// Many runs over real folders: the inputs of a normal run and of each stop.
struct folder_case {
    const char* input;
    int status;
    const char* output;  // nullptr: izvads.txt absent
    // 0 means no stop is expected; any other value is the index from which expected() builds the
    // stop's lines.
    int fault;
};

// clang-format off
const folder_case folder_cases[] = {
    {"3 5 2 4 8", 0, "48", 0},
    {"3 5 0 1 2", 3, nullptr, 3},
    {"3 5 2 3 4.5", 0, "16.875", 0},
    {"2 5 0 0", 3, nullptr, 1},
    {"1 3 1e-4930", 3, nullptr, 4},
    {"1 3 2", 0, "5e+11", 0},
};
// clang-format on
constexpr int case_count = sizeof folder_cases / sizeof folder_cases[0];

// What a run left behind, held as copies so that it can be compared after the outcome and the
// folder are gone. The defaulted == also supplies the != used by the tests.
struct folder_outcome {
    int status;
    std::optional<std::string> output;
    std::string stop_lines;
    bool operator==(const folder_outcome&) const = default;
};

// Runs one case in dir and collects what it left. The file names are fixed, so two runs must not
// share a folder at the same time.
folder_outcome run_in(const temp_dir& dir, const folder_case& c) {
    std::string output_name = dir.file("izvads.txt");
    // An output from the previous run in this folder would otherwise pass for this run's, above
    // all after a stop, where the file must be absent. Failure to remove a missing file is
    // ignored.
    std::remove(output_name.c_str());
    write_file(dir.file("ievads.txt"), c.input);
    gpsum::folder_files folder(dir.path().string().c_str());
    EXPECT_TRUE(folder.ok());
    gpsum::outcome o = gpsum::run(folder.files());
    // The lines are taken by their length, so no terminator is relied on.
    folder_outcome r{o.status, std::nullopt, std::string(o.stop.lines, o.stop.length)};
    if (std::filesystem::exists(output_name)) r.output = read_file(output_name);
    return r;
}

// The stop lines come from make_stop_report itself, so the tests check that the right fault was
// reported, not its wording.
folder_outcome expected(const folder_case& c) {
    folder_outcome r{c.status, std::nullopt, ""};
    if (c.output != nullptr) r.output = c.output;
    if (c.fault != 0) {
        gpsum::stop_report report = gpsum::make_stop_report(c.fault);
        r.stop_lines.assign(report.lines, report.length);
    }
    return r;
}

#if defined(__SANITIZE_ADDRESS__)
// GCC announces AddressSanitizer by a macro and Clang through __has_feature. That test is nested
// because a preprocessor without __has_feature could not parse it in the same condition.
#define GPSUM_TEST_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define GPSUM_TEST_ASAN 1
#endif
#endif
#ifndef GPSUM_TEST_ASAN
#define GPSUM_TEST_ASAN 0
#endif

#ifndef _WIN32
// The count includes the entries "." and ".." and the descriptor opendir itself holds. This excess
// is the same at each call and cancels when two counts are compared. Without /proc the result is
// 0.
long open_descriptors() {
    long count = 0;
    if (DIR* d = opendir("/proc/self/fd")) {
        while (readdir(d) != nullptr) ++count;
        closedir(d);
    }
    return count;
}

// The second number in statm is the resident size in pages; 0 stands for a measure that could not
// be taken.
long resident_pages() {
    long size = 0, resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &size, &resident) != 2) resident = 0;
        std::fclose(f);
    }
    return resident;
}
#endif

TEST(run_in_folders, ten_thousand_runs_in_one_process) {
    std::vector<temp_dir> dirs(case_count);
#ifndef _WIN32
    long descriptors_early = 0, pages_early = 0;
    // The measures' own buffers are made before anything is measured.
    open_descriptors();
    resident_pages();
#endif
    for (int i = 0; i < 10000; ++i) {
        const folder_case& c = folder_cases[i % case_count];
        folder_outcome got = run_in(dirs[static_cast<std::size_t>(i % case_count)], c);
        // Stops at the first mismatch, so that one defect does not print thousands of failures.
        if (got != expected(c)) {
            ADD_FAILURE() << "run " << i << " of \"" << c.input << "\" gave status " << got.status;
            break;
        }
#ifndef _WIN32
        // The baseline is taken after 1000 runs, when one-time allocations have settled. The other
        // 9000 runs must then fit in the 16 pages of slack: with pages of 4096 bytes that is about
        // 7 bytes a run, so even a small steady leak shows.
        if (i == 999) descriptors_early = open_descriptors(), pages_early = resident_pages();
#endif
    }
#ifndef _WIN32
    // Descriptors get no slack, since nothing should stay open between runs.
    EXPECT_EQ(open_descriptors(), descriptors_early);
#if !GPSUM_TEST_ASAN && !defined(__EMSCRIPTEN__)
    // A few pages of slack for the allocator's own bookkeeping.  (Under
    // AddressSanitizer freed memory stays in quarantine, which it leaks for;
    // under node the pages counted are node's.)
    EXPECT_LE(resident_pages(), pages_early + 16);
#else
    (void)pages_early;
#endif
#endif
}

TEST(run_in_folders, eight_threads_give_what_one_thread_gives) {
    constexpr int threads = 8;
    constexpr int runs = 2000;
    // All eight inner vectors exist before a thread starts and the outer one is never resized.
    // Each thread appends only to its own, so no lock is needed.
    std::vector<std::vector<folder_outcome>> results(threads);
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t) {
        // t is captured by value because the loop goes on changing it; results is shared by
        // reference and outlives the threads, which are joined below.
        workers.emplace_back([t, &results] {
            // A folder for each thread keeps the fixed file names from colliding.
            temp_dir dir;
            for (int i = 0; i < runs; ++i)
                results[static_cast<std::size_t>(t)].push_back(run_in(dir, folder_cases[(i + t) % case_count]));
        });
    }
    // The results may be read only after every join, which also makes the threads' writes visible
    // here.
    for (std::thread& w : workers) w.join();
    for (int t = 0; t < threads; ++t) {
        for (int i = 0; i < runs; ++i) {
            // The same shift by t as in the workers: thread 2 begins with case 2, so ordinary runs
            // and stops overlap in time. Changing one formula without the other would compare
            // against the wrong case.
            const folder_case& c = folder_cases[(i + t) % case_count];
            if (results[static_cast<std::size_t>(t)][static_cast<std::size_t>(i)] != expected(c)) {
                ADD_FAILURE() << "thread " << t << " run " << i << " of \"" << c.input << "\"";
                return;
            }
        }
    }
}

}  // namespace
}  // namespace gpsum_test
