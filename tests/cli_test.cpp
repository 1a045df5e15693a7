// The command line end to end: --help and --version, usage errors, the
// modes run, check and explain over real folders, folder lists, JSON, and
// DOS file names in upper and mixed case.
#include "gpsum_process.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace gpsum_test {
namespace {

namespace fs = std::filesystem;
using args = std::vector<std::string>;

// What a bare run that stops writes to the standard error. Bare runs are started with run_gpsum
// and not run_mode, so the carriage returns are still there to compare. The run command reports
// the same fault in a line of its own that names the folder.
const std::string divide_by_zero = "Floating point error: Divide by 0.\r\nAbnormal program termination\r\n";

// The modes write text: on Windows its line ends are CR LF, which the
// comparisons here leave out.
run_result run_mode(const std::string& dir, const temp_dir& capture, const args& words,
                    const std::string& input_file = {}) {
    // A non-empty input_file is for commands that read a folder list from the standard input, as
    // --files-from=- does.
    run_result r = run_gpsum(dir, capture, words, input_file);
#ifdef _WIN32
    // This takes out every carriage return, not just those before a line feed. One that belongs to
    // the reported bytes of a file survives, because quoted_bytes and json_string write it as a
    // backslash and an r.
    for (std::string* text : {&r.out, &r.err}) std::erase(*text, '\r');
#endif
    return r;
}

// nullopt for a path that does not exist, which is distinct from an empty file, so a single
// comparison covers both whether a file is there and what it holds.
std::optional<std::string> contents(const fs::path& p) {
    if (!fs::exists(p)) return std::nullopt;
    return read_file(p.string());
}

// An archive: a folder of folders, each with an input and perhaps an output.
struct archive {
    // Tests lay out their folders in root and put lists and other helper files in capture, so that
    // a command working in root meets only the folders meant for it.
    temp_dir root;
    temp_dir capture;

    // nullopt leaves a file out, while an empty string makes an empty file. An existing directory
    // is accepted, so add(".") places an input in root itself, and the returned path lets a test
    // add links, directories or permissions afterwards.
    fs::path add(const std::string& name, const std::optional<std::string>& input,
                 const std::optional<std::string>& output = std::nullopt) {
        fs::path dir = root.path() / name;
        fs::create_directories(dir);
        if (input) write_file((dir / "ievads.txt").string(), *input);
        if (output) write_file((dir / "izvads.txt").string(), *output);
        return dir;
    }
    // Commands start in root, so folders are named relative to it and the expected reports hold no
    // temporary path.
    run_result gpsum(const args& a, const std::string& input_file = {}) {
        return run_mode(root.path().string(), capture, a, input_file);
    }
};

// Each stored text a mismatch is diagnosed by, on disk: the words after
// the two texts and the JSON record's "diagnosis".
TEST(command_line, a_mismatch_names_its_diagnosis) {
    struct row {
        std::string folder;
        std::string stored;
        bool input_later;  // ievads.txt's time set after izvads.txt's
        // What stands between the computed result and the closing parenthesis, with its leading
        // semicolon; empty where no diagnosis is expected.
        std::string words;
        // The JSON value with its own quotes, so that a bare null can be a row's value too.
        std::string name;
    };
    // Every row has the input whose result is 48. The rows newer and none both store 49 and differ
    // only in their file times, so the time alone decides between them. The row long holds the
    // right number in 72 bytes, more than the 32 a check shows, and expects no diagnosis even
    // though its input is newer.
    const row rows[] = {
        {"zeros", "48.000000", false, "; the same number written another way, to the digits it shows", "\"text_form\""},
        {"scientific", "4.8E+01", false, "; the same number written another way, to the digits it shows",
         "\"text_form\""},
        {"signed", " +48", false, "; the same number written another way, to the digits it shows", "\"text_form\""},
        {"crlf", "48\r\n", false, "; the same result with a line end or an end-of-file mark after it", "\"line_end\""},
        {"ctrlz", "48\x1a", false, "; the same result with a line end or an end-of-file mark after it", "\"line_end\""},
        {"empty", "", false, "; an empty file, as a write cut short leaves it", "\"empty\""},
        {"newer", "49", true, "; ievads.txt was modified after izvads.txt", "\"input_newer\""},
        {"none", "49", false, "", "null"},
        {"long", std::string(70, ' ') + "48", true, "", "null"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.folder);
        archive a;
        fs::path dir = a.add(r.folder, "3 5 2 4 8", r.stored);
        auto stored = fs::last_write_time(dir / "izvads.txt");
        // The two files were written moments apart, so their order in time would depend on the
        // clock and the file system. Setting the input five seconds to either side makes it
        // certain, and keeps input_newer out of the rows that are about something else.
        fs::last_write_time(dir / "ievads.txt",
                            r.input_later ? stored + std::chrono::seconds(5) : stored - std::chrono::seconds(5));
        run_result text = a.gpsum({"check", r.folder});
        EXPECT_EQ(text.status, 1);
        // The search starts after the stored text, whose escaping is not the point here, and runs
        // to the line's end, so that an unexpected diagnosis fails the rows that want none.
        EXPECT_NE(text.out.find(", gives \"48\"" + r.words + ")\n"), std::string::npos) << text.out;
        run_result json = a.gpsum({"check", "--json", r.folder});
        // The neighbouring verdict and the closing brace are part of the search, which pins the
        // diagnosis to the end of the folder's record.
        EXPECT_NE(json.out.find(",\"diagnosis\":" + r.name + ",\"verdict\":\"mismatch\"}"), std::string::npos)
            << json.out;
    }
}

// Results made by other builds of the program, each stored as izvads.txt:
// a check names the variant whose bytes they are, and explain --as shows
// those bytes.  The rows were found by remaking random inputs under each
// variant; the bytes are the same on the x87 unit and in the software
// arithmetic, so every configuration holds them.
TEST(command_line, a_result_another_build_made_is_named_by_its_variant) {
    struct row {
        std::string input;
        std::string program;  // the program's bytes
        std::string stored;   // the variant's, differing from every earlier one's
        std::string name;
        std::string words;
    };
    // Shared by two reports: check puts these words after the two texts, and explain puts them in
    // its arithmetic field with a remark added.
    const std::string words_53 = "as made with 53-bit precision";
    const std::string words_24 = "as made with 24-bit precision";
    const std::string words_powers = "as made with the powers kept extended";
    // The texts differ only in their last digits, so all comparisons are on exact bytes. The last
    // row also needs the variant to win over text_form: 562.248298 rounded to four decimals is the
    // stored 562.2483, the same number written shorter, yet the expected name is extended_powers.
    const row rows[] = {
        {"6 19 3 3.3 3.63", "130.330453", "130.330424", "precision_53", words_53},
        {"4 34 1 1.1 1.21", "240.835702", "240.835741", "precision_53", words_53},
        {"3 29 0.5 0.55 0.605", "72.660471", "72.660476", "precision_53", words_53},
        {"2 10 1 1.1", "13.837426", "13.837425", "precision_24", words_24},
        {"2 38 1 2.5 6.25", "8.82326e+14", "8.823261e+14", "precision_24", words_24},
        {"6 40 1 3.7 13.69", "1.980182e+22", "1.980183e+22", "precision_24", words_24},
        {"2 20 1 1.0001 1.00020001", "18.017292", "18.018911", "extended_powers", words_powers},
        {"5 19 0.5 0.65 0.845", "237.465169", "237.465165", "extended_powers", words_powers},
        {"4 5 3 11.1 41.07", "562.248298", "562.2483", "extended_powers", words_powers},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.input + " as " + r.name);
        archive a;
        a.add("f", r.input, r.stored);
        run_result text = a.gpsum({"check", "f"});
        EXPECT_EQ(text.status, 1);
        // The whole line from the folder's name on, so both texts and the words must appear in
        // this order with nothing after them.
        EXPECT_NE(text.out.find("f: FAILED (has \"" + r.stored + "\", gives \"" + r.program + "\"; " + r.words + ")\n"),
                  std::string::npos)
            << text.out;
        run_result json = a.gpsum({"check", "--json", "f"});
        EXPECT_NE(json.out.find(",\"diagnosis\":\"" + r.name + "\",\"verdict\":\"mismatch\"}"), std::string::npos)
            << json.out;
        // The name that check reports is handed straight to explain, which must accept it and
        // arrive at the stored bytes. This ties the two commands to one set of variant names.
        run_result as = a.gpsum({"explain", "--json", "--as", r.name, "f"});
        EXPECT_EQ(as.status, 0);
        EXPECT_NE(as.out.find("\"arithmetic\":\"" + r.words + "; nothing is written under it\""), std::string::npos)
            << as.out;
        // Here the result is the variant's, not the program's, unlike the result field of a plain
        // explain.
        EXPECT_NE(as.out.find("\"result\":\"" + r.stored + "\""), std::string::npos) << as.out;
        // Nothing was written under a variant.
        EXPECT_EQ(contents(a.root.path() / "f" / "izvads.txt"), r.stored);
    }
}

// Where no variant explains a result: bytes no run writes, and counts
// above the 16-bit counters' reach, which no variant's build ever ended.
TEST(command_line, a_variant_is_not_tried_beyond_its_builds_reach) {
    archive a;
    // A count of 40000 is past 32767, the largest value of a signed 16-bit counter. The stored 1
    // does not match the program's result, so the check looks for a diagnosis and must come back
    // with none.
    a.add("far", "40000 5 -2 -1", "1");
    run_result check = a.gpsum({"check", "--json", "far"});
    EXPECT_NE(check.out.find(",\"diagnosis\":null,\"verdict\":\"mismatch\"}"), std::string::npos) << check.out;
    // The folder and its input are in order, yet the status is 1: a variant that cannot finish its
    // loop counts as a failure of explain. This call also covers the --as=NAME spelling, where
    // others use two words.
    run_result as = a.gpsum({"explain", "--as=precision_53", "far"});
    EXPECT_EQ(as.status, 1);
    EXPECT_NE(as.out.find("a loop of more than 32767 iterations"), std::string::npos) << as.out;
    // An unknown variant is a usage error, status 2, and the message lists the names that are
    // accepted.
    run_result wrong = a.gpsum({"explain", "--as", "precision_32", "far"});
    EXPECT_EQ(wrong.status, 2);
    EXPECT_EQ(wrong.err,
              "gpsum: invalid argument 'precision_32' for '--as' (precision_53, precision_24 or "
              "extended_powers)\nTry 'gpsum --help'.\n");
    // The option is known but belongs to another command, so the message says so instead of
    // calling it unrecognized.
    run_result not_explain = a.gpsum({"check", "--as", "precision_53", "far"});
    EXPECT_EQ(not_explain.status, 2);
    EXPECT_EQ(not_explain.err, "gpsum: option '--as' is only for explain\nTry 'gpsum --help'.\n");
}

TEST(command_line, help_and_version_touch_no_file) {
    archive a;
    // The folder could be run and older is not its result, so a command that ran it anyway would
    // leave 48 and be noticed at the end.
    fs::path dir = a.add("f", "3 5 2 4 8", "older");
    for (const args& words : {args{"--help"}, args{"-h"}, args{"run", "--help"}}) {
        run_result r = run_mode(dir.string(), a.capture, words);
        EXPECT_EQ(r.status, 0);
        // rfind with position 0 can match only at the start, so this tests a prefix and leaves the
        // rest of the help free to change.
        EXPECT_EQ(r.out.rfind("Usage: gpsum\n", 0), 0u) << r.out;
        EXPECT_EQ(r.err, "");
    }
    run_result r = run_mode(dir.string(), a.capture, {"--version"});
    EXPECT_EQ(r.status, 0);
    // The macro is joined to the literal before it, so the build has to define it as a string
    // literal.
    EXPECT_EQ(r.out.rfind("gpsum " GPSUM_EXPECTED_VERSION, 0), 0u) << r.out;
    EXPECT_EQ(r.out.back(), '\n');
    EXPECT_EQ(contents(dir / "izvads.txt"), "older");
}

TEST(command_line, usage_errors_touch_no_file) {
    struct row {
        args words;
        // The part after "gpsum: " on the first line. The second line, the hint about --help, is
        // the same for every row and is added in the loop.
        const char* message;
    };
    // clang-format off
    const row rows[] = {
        {{"--frobnicate"}, "unrecognized option '--frobnicate'"},
        {{"-x"}, "unrecognized option '-x'"},
        {{"ievads.txt"}, "unknown command 'ievads.txt'"},
#ifndef _WIN32
        // "/?" asks for the help on Windows alone.
        {{"/?"}, "unknown command '/?'"},
#endif
        {{"run", "--bogus"}, "unrecognized option '--bogus'"},
        {{"run", "-j"}, "option requires an argument -- 'j'"},
        {{"run", "-j", "0"}, "invalid number of jobs: '0'"},
        {{"check", "--jobs=many"}, "invalid number of jobs: 'many'"},
        {{"check", "--jobs=", "4", "."}, "invalid number of jobs: ''"},
        {{"check", "--files-from=", "."}, "option '--files-from' needs a file name"},
        {{"run", "--files-from"}, "option '--files-from' requires an argument"},
        {{"run", "--quiet"}, "option '--quiet' is only for check"},
        {{"run", "--status"}, "option '--status' is only for check"},
        {{"run", "-r", "--archives", "."}, "option '--archives' is only for check"},
        {{"run", "--strict"}, "option '--strict' is only for check"},
        {{"explain", "--ignore-missing"}, "option '--ignore-missing' is only for check"},
        // Short options grouped, as getopt takes them.
        {{"run", "-rq", "."}, "option '-q' is only for check"},
        {{"check", "-r0x", "."}, "invalid option -- 'x'"},
        {{"check", "-qj"}, "option requires an argument -- 'j'"},
        {{"check", "-rj0", "."}, "invalid number of jobs: '0'"},
        {{"explain", "-r0", "."}, "explain takes one folder and no list options"},
        {{"explain", "a", "b"}, "explain takes one folder"},
        {{"explain", "-j", "2"}, "explain takes one folder and no list options"},
        {{"explain", "-r", "."}, "explain takes one folder and no list options"},
        {{"explain", "--progress"}, "explain takes one folder and no list options"},
        {{"explain", "--no-progress"}, "explain takes one folder and no list options"},
    };
    // clang-format on
    archive a;
    // The commands run inside a folder that has an input. One that overlooked its bad option and
    // went on to the current folder would replace older with 48.
    fs::path dir = a.add("f", "3 5 2 4 8", "older");
    for (const row& r : rows) {
        SCOPED_TRACE(r.message);
        run_result got = run_mode(dir.string(), a.capture, r.words);
        // A usage error is 2, apart from the 1 and 3 that come from the folders themselves.
        EXPECT_EQ(got.status, 2);
        EXPECT_EQ(got.out, "");
        // Compared in full, so a second complaint or a line from a started run would fail the row.
        EXPECT_EQ(got.err, std::string("gpsum: ") + r.message + "\nTry 'gpsum --help'.\n");
        EXPECT_EQ(contents(dir / "izvads.txt"), "older");
    }
}

// The folders of the mixed archive, and what a bare run in each leaves.
struct folder_row {
    const char* name;
    std::optional<std::string> input;
    std::optional<std::string> output;     // before
    // A stopped run leaves the old file, so the stop row has the same text before and after. The
    // row without an input ends with a new file holding 0, though its status is 1.
    std::optional<std::string> after_run;  // after gpsum run
    // The status of this folder run by itself; a batch combines several.
    int status;
    const char* reason;  // of gpsum run; nullptr for status 0
};

// clang-format off
const folder_row mixed[] = {
    {"sum", "3 5 2 4 8", std::nullopt, "48", 0, nullptr},
    {"stop", "3 5 0 1 2", "older", "older", 3, "Floating point error: Divide by 0."},
    {"fraction", "3 5 2 3 4.5", "16.9", "16.875", 0, nullptr},
    {"no input", std::nullopt, std::nullopt, "0", 1, "ievads.txt: No such file or directory"},
    {"sum again", "3 5 2 4 8", "48", "48", 0, nullptr},
};
// clang-format on

void make_mixed(archive& a) {
    // One definition lays out every mixed archive, so a test can compare two copies folder by
    // folder.
    for (const folder_row& f : mixed) a.add(f.name, f.input, f.output);
}

TEST(command_line, run_gives_each_folder_its_own_bare_run) {
    archive a;
    make_mixed(a);
    // Three jobs for five folders let the runs overlap, while the reasons are still expected in
    // the order of the command line.
    args words = {"run", "-j", "3"};
    for (const folder_row& f : mixed) words.push_back(f.name);
    run_result r = a.gpsum(words);
    // One folder ended with 1 and another with 3; the arithmetic stop decides the status of the
    // batch.
    EXPECT_EQ(r.status, 3);
    EXPECT_EQ(r.out, "");
    std::string err;
    for (const folder_row& f : mixed) {
        SCOPED_TRACE(f.name);
        EXPECT_EQ(contents(a.root.path() / f.name / "izvads.txt"), f.after_run);
        if (f.reason != nullptr) err += std::string("gpsum: ") + f.name + ": " + f.reason + "\n";
    }
    // Three of the five are counted as written: sum, fraction and sum again. The folder without an
    // input is counted as not written, although its izvads.txt now holds a 0.
    EXPECT_EQ(r.err, err +
                         "gpsum: WARNING: 1 input could not be read\ngpsum: WARNING: 1 run stopped\n"
                         "gpsum: 5 folders run: 3 written, 1 stopped, 1 not written\n");

    // The same folders in fresh copies, one bare run each: the same files.
    archive b;
    make_mixed(b);
    for (const folder_row& f : mixed) {
        SCOPED_TRACE(f.name);
        // No words at all: the program then works on its current directory alone.
        run_result bare = run_gpsum((b.root.path() / f.name).string(), b.capture);
        EXPECT_EQ(bare.status, f.status);
        EXPECT_EQ(contents(b.root.path() / f.name / "izvads.txt"), f.after_run);
        // A bare run is silent about an input it could not read, and only its status tells. A stop
        // is the one case here with a message.
        EXPECT_EQ(bare.err, f.status == 3 ? divide_by_zero : "");
    }
}

TEST(command_line, run_statuses) {
    archive a;
    a.add("ok", "3 5 2 4 8");
    // Unreadable here means that the folder has no ievads.txt.
    a.add("unreadable", std::nullopt);
    EXPECT_EQ(a.gpsum({"run", "ok"}).status, 0);
    EXPECT_EQ(a.gpsum({"run", "ok", "unreadable"}).status, 1);
    run_result missing = a.gpsum({"run", "no-such-folder"});
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.err,
              "gpsum: no-such-folder: No such file or directory\ngpsum: WARNING: 1 folder could not be entered\n");
    // Naming a folder that does not exist must not create it.
    EXPECT_FALSE(fs::exists(a.root.path() / "no-such-folder"));
}

// explain's statuses, each as --help lists it.
TEST(command_line, explain_statuses_as_the_help_lists_them) {
    struct row {
        args words;
        int status;
        // A line of the help, or the continuation of one, with its exact indentation. Changing a
        // status or its wording in the help needs the row changed too.
        const char* help_line;
    };
    const row rows[] = {
        {{"explain", "ok"}, 0, "  explain:     0  the run ends normally (explain writes nothing)\n"},
        {{"explain", "unreadable"}, 1, "               1  an input not opened or not read in full, no such folder\n"},
        {{"explain", "no-such-folder"}, 1, "                  or archive, or the report not written in full\n"},
        {{"explain", "stop"}, 3, "               3  an arithmetic fault stops the run\n"},
        {{"explain", "ok", "stop"}, 2, "  all modes:   2  a usage error\n"},
    };
    archive a;
    a.add("ok", "3 5 2 4 8");
    a.add("unreadable", std::nullopt);
    a.add("stop", "3 5 0 1 2");
    // Fetched once, since every row searches the same text.
    std::string help = a.gpsum({"--help"}).out;
    for (const row& r : rows) {
        SCOPED_TRACE(r.words.back());
        EXPECT_EQ(a.gpsum(r.words).status, r.status);
        // Each row is checked against the program's behaviour and against its description, so the
        // two cannot drift apart unnoticed.
        EXPECT_NE(help.find(r.help_line), std::string::npos) << r.help_line;
    }
    // The archives that check and explain take.
    EXPECT_NE(help.find("check and explain also take an archive where they take a FOLDER: a zip, a\n"
                        "tar (plain, .gz, .bz2, .xz or .zst) or a 7z,"),
              std::string::npos);
}

TEST(command_line, check_reports_like_sha256sum) {
    archive a;
    make_mixed(a);
    // The folder sum has no output either, which makes two of that kind and brings the plural form
    // of the WARNING into play.
    a.add("missing output", "3 5 2 4 8");
    args words = {"check"};
    for (const folder_row& f : mixed) words.push_back(f.name);
    words.push_back("missing output");
    const std::string lines =
        "sum: FAILED (no izvads.txt, gives \"48\")\n"
        "stop: OK (stops: Divide by 0; izvads.txt left as it was: \"older\")\n"
        "fraction: FAILED (has \"16.9\", gives \"16.875\"; the same number written another way, to the digits it "
        "shows)\n"
        "no input: FAILED (ievads.txt: No such file or directory)\n"
        "sum again: OK\n"
        "missing output: FAILED (no izvads.txt, gives \"48\")\n";
    // The same lines are expected from one job and from four, so the reports follow the command
    // line and not the order in which folders finish.
    for (const char* jobs : {"1", "4"}) {
        SCOPED_TRACE(jobs);
        args with_jobs = words;
        // Just after the command word, ahead of the folder names.
        with_jobs.insert(with_jobs.begin() + 1, {"-j", jobs});
        run_result r = a.gpsum(with_jobs);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, lines);
        // The counts must add up: the two OK are stop and sum again. The four failures are the two
        // folders without an output, one differing result and one missing input. The unverified
        // stop is counted inside the OK and named again in parentheses.
        EXPECT_EQ(r.err,
                  "gpsum: WARNING: 1 result did NOT match\n"
                  "gpsum: WARNING: 2 folders have no izvads.txt\n"
                  "gpsum: WARNING: 1 input could not be read\n"
                  "gpsum: WARNING: 1 stop leaves an izvads.txt whose bytes are not verified\n"
                  "gpsum: 6 folders checked: 2 OK (1 unverified stop), 4 FAILED\n");
    }
    // Nothing was written.
    for (const folder_row& f : mixed) EXPECT_EQ(contents(a.root.path() / f.name / "izvads.txt"), f.output);
    // The check computed 48 for this folder but must not supply the missing file.
    EXPECT_FALSE(fs::exists(a.root.path() / "missing output" / "izvads.txt"));

    args quiet = words;
    quiet.insert(quiet.begin() + 1, "--quiet");
    run_result q = a.gpsum(quiet);
    EXPECT_EQ(q.status, 1);
    // Every OK line is gone, the unverified stop's among them; the failures read just as they do
    // without --quiet.
    EXPECT_EQ(q.out,
              "sum: FAILED (no izvads.txt, gives \"48\")\n"
              "fraction: FAILED (has \"16.9\", gives \"16.875\"; the same number written another way, to the "
              "digits it shows)\n"
              "no input: FAILED (ievads.txt: No such file or directory)\n"
              "missing output: FAILED (no izvads.txt, gives \"48\")\n");
    args status = words;
    status.insert(status.begin() + 1, "--status");
    run_result s = a.gpsum(status);
    EXPECT_EQ(s.status, 1);
    // With --status even the WARNING lines and the totals are left out, and only the exit status
    // carries the answer.
    EXPECT_EQ(s.out + s.err, "");
    run_result good = a.gpsum({"check", "stop", "sum again"});
    // An unverified stop is warned about but does not fail a check unless --strict is given.
    EXPECT_EQ(good.status, 0);
    EXPECT_EQ(good.out, "stop: OK (stops: Divide by 0; izvads.txt left as it was: \"older\")\nsum again: OK\n");
    EXPECT_EQ(good.err,
              "gpsum: WARNING: 1 stop leaves an izvads.txt whose bytes are not verified\n"
              "gpsum: 2 folders checked: 2 OK (1 unverified stop), 0 FAILED\n");
}

TEST(command_line, json_lines) {
    archive a;
    make_mixed(a);
    run_result r = a.gpsum({"check", "--json", "sum again", "stop", "fraction"});
    // Compared as a whole, so a renamed, moved or added key fails here. In the second record
    // status is 3 while ok is true: status is that of the run, ok is the judgement of the check.
    // In the summary, ok 2 is the sum of one ok and one stops_unverified, and kinds that did not
    // occur are listed as 0.
    EXPECT_EQ(r.out,
              "{\"type\":\"folder\",\"folder\":\"sum "
              "again\",\"archive\":null,\"path\":null,\"status\":0,\"result\":\"48\",\"fault\":null,\"reason\":null,"
              "\"input\":\"ievads.txt\",\"output\":\"izvads.txt\",\"ok\":true,\"expected\":\"48\",\"found\":\"48\","
              "\"found_size\":2,\"diagnosis\":null,\"verdict\":\"ok\"}\n"
              "{\"type\":\"folder\",\"folder\":\"stop\",\"archive\":null,\"path\":null,\"status\":3,\"result\":null,"
              "\"fault\":\"Divide by 0\","
              "\"reason\":\"Floating point error: Divide by 0.\",\"input\":\"ievads.txt\",\"output\":\"izvads.txt\","
              "\"ok\":true,\"expected\":null,\"found\":\"older\",\"found_size\":5,\"diagnosis\":null,\"verdict\":"
              "\"stops_unverified\"}\n"
              "{\"type\":\"folder\",\"folder\":\"fraction\",\"archive\":null,\"path\":null,\"status\":0,\"result\":"
              "\"16.875\",\"fault\":null,"
              "\"reason\":null,"
              "\"input\":\"ievads.txt\",\"output\":\"izvads.txt\",\"ok\":false,\"expected\":\"16.875\","
              "\"found\":\"16.9\",\"found_size\":4,\"diagnosis\":\"text_form\",\"verdict\":\"mismatch\"}\n"
              "{\"type\":\"summary\",\"mode\":\"check\",\"folders\":3,\"ok\":2,\"failed\":1,"
              "\"unentered\":0,\"archives_damaged\":0,\"archives_passed\":0,\"list_read\":true,\"verdicts\":{\"ok\":1,"
              "\"stops\":0,\"mismatch\":1,\"no_output\":0,\"output_unreadable\":0,\"input_unreadable\":0,"
              "\"ambiguous\":0,\"not_a_folder\":0,\"not_written\":0,\"bad_entry\":0,\"stops_unverified\":1,"
              "\"no_output_ignored\":0,\"archive_cut\":0,\"not_found\":0,\"changed\":0,\"unlisted\":0},"
              "\"interrupted\":false}\n");
    run_result run = a.gpsum({"run", "--json", "no input"});
    // A run's record has no ok, expected, found or diagnosis, since nothing is compared. The
    // result 0 was written, yet the verdict names the unread input and the folder counts as
    // failed.
    EXPECT_EQ(run.out,
              "{\"type\":\"folder\",\"folder\":\"no "
              "input\",\"archive\":null,\"path\":null,\"status\":1,\"result\":\"0\",\"fault\":null,"
              "\"reason\":\"ievads.txt: No such file or directory\",\"input\":\"ievads.txt\","
              "\"output\":\"izvads.txt\",\"verdict\":\"input_unreadable\"}\n"
              "{\"type\":\"summary\",\"mode\":\"run\",\"folders\":1,\"ok\":0,\"failed\":1,"
              "\"unentered\":0,\"archives_damaged\":0,\"archives_passed\":0,\"list_read\":true,\"verdicts\":{\"ok\":0,"
              "\"stops\":0,\"mismatch\":0,\"no_output\":0,\"output_unreadable\":0,\"input_unreadable\":1,"
              "\"ambiguous\":0,\"not_a_folder\":0,\"not_written\":0,\"bad_entry\":0,\"stops_unverified\":0,"
              "\"no_output_ignored\":0,\"archive_cut\":0,\"not_found\":0,\"changed\":0,\"unlisted\":0},"
              "\"interrupted\":false}\n");
    // With JSON the warnings still go to the standard error, apart from the records. A run of one
    // folder has no line of totals.
    EXPECT_EQ(run.err, "gpsum: WARNING: 1 input could not be read\n");
}

// A check whose input was not read compares nothing and shows no result;
// a run of the folder writes the 0 of inputs never read, and says so.
// (Not on Windows, where a link needs a privilege.)
#ifndef _WIN32
TEST(command_line, no_result_where_the_input_was_not_read) {
    struct row {
        const char* folder;
        const char* reason;
    };
    const row rows[] = {
        {"no input", "ievads.txt: No such file or directory"},
        {"input folder", "ievads.txt: Is a directory"},
        {"input link", "ievads.txt is a symbolic link"},
    };
    archive a;
    a.add("no input", std::nullopt, "48");
    // ievads.txt is itself a directory here, so the name exists but cannot be read as a file.
    fs::create_directories(a.add("input folder", std::nullopt) / "ievads.txt");
    // The target exists and can be read, so the refusal is due to the link and not to a missing
    // file.
    fs::create_symlink("../no input/izvads.txt", a.add("input link", std::nullopt) / "ievads.txt");
    for (const row& r : rows) {
        SCOPED_TRACE(r.folder);
        // The beginning and the end that a check's record and a run's record share; the result
        // between them and what follows are where the two differ.
        const std::string head = std::string("{\"type\":\"folder\",\"folder\":\"") + r.folder +
                                 "\",\"archive\":null,\"path\":null,\"status\":1,";
        const std::string tail = std::string(",\"fault\":null,\"reason\":\"") + r.reason +
                                 "\",\"input\":\"ievads.txt\",\"output\":\"izvads.txt\",";
        run_result check = a.gpsum({"check", "--json", r.folder});
        EXPECT_EQ(check.status, 1);
        // Cut where the check's own fields begin. The cut falls before a comma, so the comma that
        // ends tail is dropped too.
        EXPECT_EQ(check.out.substr(0, check.out.find(",\"ok\":")),
                  head + "\"result\":null" + tail.substr(0, tail.size() - 1));
        // The run writes its 0 when the input is missing or a directory. When it is a link,
        // nothing is written and the result is null.
        bool written = std::string(r.folder) != "input link";
        run_result run = a.gpsum({"run", "--json", r.folder});
        // Its first line; the summary record follows.
        EXPECT_EQ(run.out.substr(0, run.out.find('\n') + 1),
                  head + "\"result\":" + (written ? "\"0\"" : "null") + tail + "\"verdict\":\"input_unreadable\"}\n");
    }
}
#endif

// The end of a batch: one WARNING per kind of failure, the kind in each
// JSON line, and a list that names no folder at all.
TEST(command_line, summary_by_kind) {
    archive a;
    a.add("ok", "3 5 2 4 8", "48");
    // Two names in other cases: one file on a Windows volume.
    a.add("ambiguous", "3 5 2 4 8");
    write_file((a.root.path() / "ambiguous" / "IZVADS.TXT").string(), "48");
    write_file((a.root.path() / "ambiguous" / "Izvads.txt").string(), "48");
    // Where the volume ignores case, the second write went into the first file and there is
    // nothing ambiguous. Rows that depend on two files are then skipped.
    bool cases_apart = !fs::equivalent(a.root.path() / "ambiguous" / "IZVADS.TXT",
                                       a.root.path() / "ambiguous" / "Izvads.txt");
    // A directory under the output's name: it is there but cannot be compared.
    fs::create_directories(a.add("unreadable output", "3 5 2 4 8") / "izvads.txt");
    a.add("read-only", "3 5 2 4 8", "47");
    // With no options given this replaces the whole mode, leaving the owner's read permission
    // alone, so the run has to report a result it could not write.
    fs::permissions(a.root.path() / "read-only" / "izvads.txt", fs::perms::owner_read);
    a.add("differs", "3 5 2 4 8", "47");
    a.add("no output", "3 5 2 4 8");
    a.add("no input", std::nullopt, "0");
    a.add("stop", "3 5 0 1 2", "48");
    a.add("bare stop", "3 5 0 1 2");
    const std::string empty_list = a.capture.file("empty");
    write_file(empty_list, "");
    const std::string long_list = a.capture.file("long");
    // 40000 bytes are more than a Linux path's 4096 or a Windows path's 32767, so the entry cannot
    // name a folder. The good entry after it must still be checked.
    write_file(long_list, std::string(40000, 'x') + "\nok\n");
    struct row {
        args words;
        // The reasons printed for single folders come before this and are not compared.
        std::string err;  // the lines from the first WARNING on, or the last line
        // An empty list ends a run with 0 but a check with 1: a check that compared nothing does
        // not pass.
        int status;
        // The verdicts joined by spaces. A check with -q leaves out the OK records, so its row
        // expects an empty string.
        std::string verdicts;  // of the JSON lines, in order
        bool needs_cases_apart = false;
    };
    // clang-format off
    const row rows[] = {
        {{"check", "ok", "ambiguous", "unreadable output"},
         "gpsum: WARNING: 1 output could not be read\ngpsum: WARNING: 1 folder has names that are ambiguous\n"
         "gpsum: 3 folders checked: 1 OK, 2 FAILED\n", 1,
         "ok ambiguous output_unreadable", true},
        {{"check", "--files-from", empty_list},
         "gpsum: WARNING: no folders were checked\ngpsum: 0 folders checked: 0 OK, 0 FAILED; nothing to check\n", 1, ""},
        {{"check", "--files-from", long_list},
         "gpsum: WARNING: 1 list entry names no folder\ngpsum: 1 folder checked: 1 OK, 0 FAILED; 1 not entered\n", 1,
         "bad_entry ok"},
        {{"run", "--files-from", empty_list},
         "gpsum: WARNING: no folders were run\ngpsum: 0 folders run: 0 written, 0 stopped, 0 not written\n", 0, ""},
        {{"run", "ok", "ambiguous"},
         "gpsum: WARNING: 1 folder has names that are ambiguous\n"
         "gpsum: 2 folders run: 1 written, 0 stopped, 1 not written\n", 1, "ok ambiguous", true},
        {{"run", "read-only", "ok"},
         "gpsum: WARNING: 1 result was not written\ngpsum: 2 folders run: 1 written, 0 stopped, 1 not written\n", 1,
         "not_written ok"},
        {{"check", "differs", "no output", "no input", "missing", "stop"},
         "gpsum: WARNING: 1 result did NOT match\ngpsum: WARNING: 1 folder has no izvads.txt\n"
         "gpsum: WARNING: 1 input could not be read\ngpsum: WARNING: 1 folder could not be entered\n"
         "gpsum: WARNING: 1 stop leaves an izvads.txt whose bytes are not verified\n"
         "gpsum: 5 folders checked: 1 OK (1 unverified stop), 4 FAILED\n", 1,
         "mismatch no_output input_unreadable not_a_folder stops_unverified"},
        {{"run", "stop", "missing", "no input"},
         "gpsum: WARNING: 1 input could not be read\ngpsum: WARNING: 1 folder could not be entered\n"
         "gpsum: WARNING: 1 run stopped\ngpsum: 3 folders run: 0 written, 1 stopped, 2 not written\n", 3,
         "stops not_a_folder input_unreadable"},
        // A run of one folder ends as the bare run does; a check of one says
        // its verdict, with -q too.
        {{"run", "ok"}, "", 0, "ok"},
        {{"check", "-q", "ok"}, "gpsum: 1 folder checked: 1 OK, 0 FAILED\n", 0, ""},
        {{"check", "--strict", "stop", "bare stop", "ok"},
         "gpsum: WARNING: 1 stop leaves an izvads.txt whose bytes are not verified\n"
         "gpsum: 3 folders checked: 2 OK (1 stop), 1 FAILED\n", 1, "stops_unverified stops ok"},
        {{"check", "--ignore-missing", "no output", "ok", "differs"},
         "gpsum: WARNING: 1 result did NOT match\ngpsum: WARNING: 1 folder without izvads.txt was ignored\n"
         "gpsum: 3 folders checked: 2 OK (1 without izvads.txt), 1 FAILED\n", 1, "no_output_ignored ok mismatch"},
        {{"check", "-r", "missing"},
         "gpsum: WARNING: 1 folder could not be entered\ngpsum: 0 folders checked: 0 OK, 0 FAILED; 1 not entered\n",
         1, "not_a_folder"},
        {{"run", "-r", "missing", "ok"},
         "gpsum: WARNING: 1 folder could not be entered\n"
         "gpsum: 1 folder run: 1 written, 0 stopped, 0 not written; 1 not entered\n", 1, "not_a_folder ok"},
    };
    // clang-format on
    for (const row& r : rows) {
        if (r.needs_cases_apart && !cases_apart) continue;
        SCOPED_TRACE(r.words.back());
        // All rows share one archive, and each command runs twice, first as text and then with
        // --json. A run in these rows may therefore write only bytes that are already there: ok
        // holds 48 and the folder without an input holds 0 from the start. A new row that changes
        // a file would alter the rows after it.
        run_result got = a.gpsum(r.words);
        EXPECT_EQ(got.status, r.status);
        std::size_t first = got.err.find("gpsum: WARNING:");
        // No WARNING: the line after the last but one line feed (npos + 1 is 0).
        if (first == std::string::npos) first = got.err.rfind('\n', got.err.size() - 2) + 1;
        // An empty text works as well: size() - 2 wraps round to a huge position, rfind finds
        // nothing, and the substring starts at 0.
        EXPECT_EQ(got.err.substr(first), r.err) << got.err;
        args json = r.words;
        json.insert(json.begin() + 1, "--json");
        run_result lines = a.gpsum(json);
        std::string verdicts;
        // The summary's key is "verdicts", whose s breaks the match, so only the verdicts of
        // single records are collected.
        for (std::size_t at = lines.out.find("\"verdict\":\""); at != std::string::npos;
             at = lines.out.find("\"verdict\":\"", at + 1)) {
            // 11 is the length of the searched text, from the quote before verdict to the quote
            // that opens the value.
            std::size_t start = at + 11;
            if (!verdicts.empty()) verdicts += ' ';
            verdicts += lines.out.substr(start, lines.out.find('"', start) - start);
        }
        EXPECT_EQ(verdicts, r.verdicts);
    }
    // The warning about an empty list is silenced too, but the status must still show that nothing
    // was checked.
    run_result quiet = a.gpsum({"check", "--status", "--files-from", empty_list});
    EXPECT_EQ(quiet.status, 1);
    EXPECT_EQ(quiet.err, "");
}

// The lines of --strict and --ignore-missing, and the kinds of a JSON
// stream told apart by their first key: every place the walk could not
// enter has its record, and the summary comes last.
TEST(command_line, policies_and_record_types) {
    archive a;
    a.add("stop", "3 5 0 1 2", "48");
    a.add("no output", "3 5 2 4 8");
    // Both policies at once: --strict turns the unverified stop into a failure, and
    // --ignore-missing takes the folder without an output out of the failures. The status 1 comes
    // from the stop.
    run_result r = a.gpsum({"check", "--strict", "--ignore-missing", "stop", "no output"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out,
              "stop: FAILED (stops: Divide by 0; izvads.txt left as it was: \"48\")\n"
              "no output: IGNORED (no izvads.txt, gives \"48\")\n");
    struct row {
        args words;
        // An empty string means that no record is printed, not even the summary, as with --status.
        std::string types;  // of the JSON lines, in order
    };
    // clang-format off
    const row rows[] = {
        {{"check", "-r", "stop", "missing"}, "folder unentered summary"},
        {{"run", "-r", "missing", "no output"}, "unentered folder summary"},
        {{"check", "--status", "-r", "missing"}, ""},
    };
    // clang-format on
    for (const row& w : rows) {
        SCOPED_TRACE(w.types);
        args json = w.words;
        json.insert(json.begin() + 1, "--json");
        std::string types;
        std::string out = a.gpsum(json).out;
        // Each record ends with a line feed, so the step after the last one lands on the size of
        // the text and ends the loop.
        for (std::size_t at = 0; at < out.size(); at = out.find('\n', at) + 1) {
            const std::string start = "{\"type\":\"";
            // Fatal, because the lines below read the type from right after this prefix and would
            // take something else for it. It also demands that type be the first key of every
            // record.
            ASSERT_EQ(out.compare(at, start.size(), start), 0) << out.substr(at);
            std::size_t from = at + start.size();
            types += (types.empty() ? "" : " ") + out.substr(from, out.find('"', from) - from);
        }
        EXPECT_EQ(types, w.types);
    }
    // The expected text runs into the start of the next record, so the summary must follow at
    // once, with nothing in between.
    const std::string unentered =
        "{\"type\":\"unentered\",\"folder\":\"missing\",\"archive\":null,\"path\":null,"
        "\"reason\":\"No such file or directory\",\"verdict\":\"not_a_folder\"}\n{\"type\":\"summary\"";
    EXPECT_EQ(a.gpsum({"check", "--json", "-r", "missing"}).out.substr(0, unentered.size()), unentered);
}

// A run writes izvads.txt in place: a second name of the file, another
// folder's input or the folder's own, would change with it.  Such a file is
// a reason and is not written; --replace writes a new file, which splits
// the names.
TEST(command_line, run_never_writes_through_another_name) {
    struct row {
        const char* name;
        args words;
        // Called after the folder f exists, so a row can link to its files or move it. The lambdas
        // capture nothing, which lets them convert to a plain function pointer.
        void (*lay_out)(const fs::path& root);
        int status;
        std::string err;
        // What the files must hold afterwards: above all the other name of the linked file, which
        // a write in place would have changed.
        std::vector<std::pair<std::string, std::string>> after;  // path in root, bytes
    };
    const std::string refused = "gpsum: WARNING: 1 result was not written\n";
    // A walk names what it finds with the host's separator.
    const std::string walked_a = std::string("t") + static_cast<char>(fs::path::preferred_separator) + "a";
    // clang-format off
    const row rows[] = {
        {"a second name elsewhere", {"run", "f"},
         [](const fs::path& root) { write_file((root / "victim").string(), "data");
                                    fs::create_hard_link(root / "victim", root / "f" / "izvads.txt"); },
         1, "gpsum: f: izvads.txt is a hard link\n" + refused, {{"victim", "data"}, {"f/izvads.txt", "data"}}},
        {"the input of the next folder", {"run", "-r", "t"},
         [](const fs::path& root) { fs::create_directories(root / "t" / "b");
                                    // The folder made for every row becomes the first folder of
                                    // the walk.
                                    fs::rename(root / "f", root / "t" / "a");
                                    write_file((root / "t" / "a" / "ievads.txt").string(), "3 5 1 2 4");
                                    write_file((root / "t" / "b" / "ievads.txt").string(), "3 5 2 4 8");
                                    // The result of the first folder is 24. Written through this
                                    // link it would replace the second folder's input before or
                                    // while that folder is read; refused, the second folder still
                                    // computes 48 from its own numbers.
                                    fs::create_hard_link(root / "t" / "b" / "ievads.txt", root / "t" / "a" / "izvads.txt"); },
         1, "gpsum: " + walked_a + ": izvads.txt is a hard link\n" + refused +
                "gpsum: 2 folders run: 1 written, 0 stopped, 1 not written\n", {{"t/b/ievads.txt", "3 5 2 4 8"}, {"t/b/izvads.txt", "48"}}},
        {"the folder's own input", {"run", "f"},
         [](const fs::path& root) { fs::create_hard_link(root / "f" / "ievads.txt", root / "f" / "izvads.txt"); },
         1, "gpsum: f: izvads.txt is a hard link\n" + refused, {{"f/ievads.txt", "3 5 2 4 8"}}},
#ifndef _WIN32
        {"a followed link to the folder's own input", {"run", "--follow-symlinks", "f"},
         [](const fs::path& root) { fs::create_symlink("ievads.txt", root / "f" / "izvads.txt"); },
         1, "gpsum: f: izvads.txt is a hard link\n" + refused, {{"f/ievads.txt", "3 5 2 4 8"}}},
#endif
        {"--replace splits the names", {"run", "--replace", "f"},
         [](const fs::path& root) { write_file((root / "victim").string(), "data");
                                    // The same layout as the first row, so the option alone
                                    // accounts for the different outcome: the new file takes the
                                    // name izvads.txt, and victim keeps the old bytes.
                                    fs::create_hard_link(root / "victim", root / "f" / "izvads.txt"); },
         0, "", {{"victim", "data"}, {"f/izvads.txt", "48"}}},
    };
    // clang-format on
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        // A fresh archive for each row, since the layouts move folders and create links that would
        // get in one another's way.
        archive a;
        a.add("f", "3 5 2 4 8");
        r.lay_out(a.root.path());
        run_result got = a.gpsum(r.words);
        EXPECT_EQ(got.status, r.status);
        EXPECT_EQ(got.out, "");
        EXPECT_EQ(got.err, r.err);
        for (const auto& [path, bytes] : r.after) EXPECT_EQ(contents(a.root.path() / path), bytes) << path;
    }
}

TEST(command_line, folder_lists_keep_their_order_and_repeats) {
    archive a;
    std::string lines, nuls, expected;
    for (int i = 0; i < 300; ++i) {
        std::string name = "f " + std::to_string(i);
        // Three equal numbers make every member of the sum equal, and the result is the seven
        // first members less the three given: 4 times the number. Folder f 7 has the input 3 7 8 8
        // 8 and the output 32. Each folder has its own answer, so a result credited to the wrong
        // folder shows as a failure.
        a.add(name, "3 7 " + std::to_string(i + 1) + " " + std::to_string(i + 1) + " " + std::to_string(i + 1),
              std::to_string(4 * (i + 1)));
        lines += name + "\n";
        // Built with a count because a null inside a string literal would end the text there.
        nuls += name + std::string(1, '\0');
        expected += name + ": OK\n";
    }
    // A folder named twice is run twice.
    lines += "f 7\n";
    expected += "f 7: OK\n";
    std::string list = a.capture.file("list");
    write_file(list, lines);
    std::string null_list = a.capture.file("null-list");
    // The repeated entry again, so that both lists stand for the same 301 folders and the same
    // expected lines.
    write_file(null_list, nuls + std::string("f 7") + '\0');
    for (const char* jobs : {"1", "8"}) {
        SCOPED_TRACE(jobs);
        // Three hundred folders and eight jobs give results ample chance to finish out of order.
        run_result r = a.gpsum({"check", "-j", jobs, "--files-from", list});
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.out, expected);
        run_result z = a.gpsum({"check", "-j", jobs, "-0", "--files-from=-"}, null_list);
        EXPECT_EQ(z.out, expected);
        // The same options grouped: -0 then -j with the next word.
        run_result grouped = a.gpsum({"check", "-0j", jobs, "--files-from=-"}, null_list);
        EXPECT_EQ(grouped.out, expected);
    }
    run_result absent = a.gpsum({"check", "--files-from", a.capture.file("no-list")});
    // An unreadable list is status 2, like a usage error, and not the 1 of a folder that failed.
    EXPECT_EQ(absent.status, 2);
    // A list that cannot be opened is named with the reason, and no folder
    // is run, not even the current one.
    a.add(".", "3 5 2 4 8");
    for (const char* mode : {"run", "check"}) {
        SCOPED_TRACE(mode);
        run_result r = a.gpsum({mode, "--files-from", "/nonexistent"});
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, "gpsum: /nonexistent: No such file or directory\n");
        // The root has an input of its own by now, so a run that fell back to the current folder
        // would leave this file.
        EXPECT_FALSE(fs::exists(a.root.path() / "izvads.txt"));
    }
}

#ifndef _WIN32
TEST(command_line, odd_folder_names) {
    archive a;
    a.add("line\nend", "3 5 2 4 8", "48");
    a.add("back\\slash", "3 5 2 4 8", "47");
    // E9 announces a sequence of three bytes, but the name ends there, so it is not UTF-8.
    a.add("caf\xE9", "3 5 2 4 8", "48");
    std::string list = a.capture.file("list");
    // Separated by nulls, since the first name holds a line feed that would split it in a list of
    // lines.
    write_file(list, std::string("line\nend") + '\0' + "back\\slash" + '\0' + "caf\xE9" + '\0');
    run_result r = a.gpsum({"check", "-0", "--files-from", list});
    // Each name needs an escape, so each line begins with the extra backslash that marks it. The
    // second name has its own backslash doubled as well, because here that is an ordinary
    // character and no separator.
    EXPECT_EQ(r.out,
              "\\line\\nend: OK\n"
              "\\back\\\\slash: FAILED (has \"47\", gives \"48\")\n"
              "\\caf\\xE9: OK\n");
    run_result j = a.gpsum({"run", "--json", "-0", "--files-from", list});
    EXPECT_NE(j.out.find("{\"type\":\"folder\",\"folder\":\"line\\nend\","), std::string::npos);
    EXPECT_NE(j.out.find("{\"type\":\"folder\",\"folder\":\"back\\\\slash\","), std::string::npos);
    // Bytes that are not UTF-8 as lone low surrogates; UTF-8 as it is.
    EXPECT_NE(j.out.find("{\"type\":\"folder\",\"folder\":\"caf\\udce9\","), std::string::npos);
    // The shell has expanded what was meant: a wildcard that reaches gpsum
    // is part of a name.
    a.add("d*", "3 5 2 4 8", "48");
    // caf? would match the folder with the E9 byte if the program expanded wildcards itself. Not
    // finding it shows that names are taken literally.
    EXPECT_EQ(a.gpsum({"check", "d*", "caf?"}).out, "d*: OK\ncaf?: FAILED (No such file or directory)\n");
}

// A regular file named as a folder is an archive by its content or no
// folder at all; a build without the archive readers says so.  The folders
// inside archives are tested in archive_test.sh.
TEST(command_line, files_named_as_folders) {
    archive a;
    // The ending promises a zip but the content is plain text, and the content decides.
    write_file((a.root.path() / "notes.zip").string(), "not an archive, whatever its name\n");
    // The length 4 is given for the signature, and 18 nulls follow: 22 bytes, the size of a zip's
    // end record, which is all that a zip without entries holds.
    write_file((a.root.path() / "empty").string(), std::string("PK\x05\x06", 4) + std::string(18, '\0'));
    run_result notes = a.gpsum({"check", "notes.zip"});
    EXPECT_EQ(notes.status, 1);
    EXPECT_EQ(notes.out, "notes.zip: FAILED (not a folder or an archive)\n");
    EXPECT_EQ(notes.err, "gpsum: WARNING: 1 folder could not be entered\ngpsum: 1 folder checked: 0 OK, 1 FAILED\n");
    run_result explained = a.gpsum({"explain", "notes.zip"});
    EXPECT_EQ(explained.status, 1);
    // explain has a single folder to report, so the reason goes to the standard error with no line
    // of results and no totals.
    EXPECT_EQ(explained.err, "gpsum: notes.zip: not a folder or an archive\n");
    run_result written = a.gpsum({"run", "empty"});
    // Refused as a usage error before anything is run, in a build with or without the archive
    // readers.
    EXPECT_EQ(written.status, 2);
    EXPECT_EQ(written.err,
              "gpsum: run writes izvads.txt files and cannot write into empty; unpack it, or use check\n"
              "Try 'gpsum --help'.\n");
    // The features line of --version tells which kind of build is under test, so the test holds
    // for both.
    bool reads = a.gpsum({"--version"}).out.find("\nfeatures: archives (") != std::string::npos;
    run_result empty = a.gpsum({"check", "empty"});
    if (reads) {
        // An archive with no folders in it is treated like an empty list: nothing was checked, and
        // that is not a success.
        EXPECT_EQ(empty.status, 1);
        EXPECT_EQ(
            empty.err,
            "gpsum: WARNING: no folders were checked\ngpsum: 0 folders checked: 0 OK, 0 FAILED; nothing to check\n");
    } else {
        EXPECT_EQ(empty.status, 2);
        EXPECT_EQ(empty.err, "gpsum: this build reads no archives\nTry 'gpsum --help'.\n");
    }
    EXPECT_EQ(empty.out, "");
}

TEST(command_line, check_works_on_a_read_only_archive) {
    archive a;
    fs::path dir = a.add("kept", "3 5 2 4 8", "48");
    // Only the write bits are taken away. A check that opened the output for writing would fail
    // here, though the bytes match.
    fs::permissions(dir / "izvads.txt", fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
    run_result r = a.gpsum({"check", "kept"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "kept: OK\n");
}
#endif

TEST(command_line, explain_shows_the_steps_and_writes_nothing) {
    archive a;
    fs::path sum = a.add("sum", "3 5 2 4 8");
    run_result r = run_mode(sum.string(), a.capture, {"explain"});
    EXPECT_EQ(r.status, 0);
    EXPECT_FALSE(fs::exists(sum / "izvads.txt"));
    // The lines are pinned with their columns and exact bits. Their numbers can be followed by
    // hand: the ratio is 4 / 2 = 2, the power 2^5 = 32, the sum of 2, 4, 8, 16 and 32 is 62, and
    // less the given 2 + 4 + 8 = 14 it leaves 48.
    for (const char* line :
         {"number of members N (ir):              3  [0x4000 0xC000000000000000]\n",
          "ratio (q = maz2 / maz):                2  [0x4000 0x8000000000000000]\n",
          "first power loop:                      5 iterations: 5 taken one by one\n",
          "power q^M in single (jauda):           32  [0x4004 0x8000000000000000]  [single 0x42000000]\n",
          "result (rez3 = rez - rez2):            48  [0x4004 0xC000000000000000]\n",
          "text:                                  \"48\"\n"})
        EXPECT_NE(r.out.find(line), std::string::npos) << line << r.out;

    // The literal is split because a hex escape takes in every hex digit that follows: written
    // together, BF and the 3 would be read as one number.
    fs::path bom = a.add("bom",
                         "\xEF\xBB\xBF"
                         "3 5 2 4 8");
    run_result b = a.gpsum({"explain", "bom"});
    EXPECT_NE(b.out.find("at byte offset 0, a UTF-8 byte-order mark"), std::string::npos) << b.out;
    // No number was read past the mark, so the search for the smallest one kept its starting
    // value.
    EXPECT_NE(b.out.find("the starting bound 999999 was never displaced"), std::string::npos);

    // The offset expected below counts both bytes of the line end: 3 5 2 takes offsets 0 to 4, the
    // line end 5 and 6, the space 7, and the x stands at 8.
    fs::path stray = a.add("stray", "3 5 2\r\n x 8");
    run_result s = a.gpsum({"explain", "stray"});
    // The stray character is not an error by itself; the status is that of the arithmetic fault it
    // leads to.
    EXPECT_EQ(s.status, 3);
    EXPECT_NE(s.out.find("at byte offset 8, 'x' (0x78): not a number"), std::string::npos) << s.out;
    EXPECT_NE(s.out.find("stopped:                               in the ratio q = maz2 / maz: Domain"),
              std::string::npos);
    EXPECT_FALSE(fs::exists(stray / "izvads.txt"));

    run_result j = a.gpsum({"explain", "--json", "sum"});
    EXPECT_EQ(j.out.front(), '{');
    // The result and the fault close the object, and the line feed after the brace shows that the
    // record is a single line.
    EXPECT_NE(j.out.find("\"result\":\"48\",\"fault\":null}\n"), std::string::npos) << j.out;
}

// DOS media leave IEVADS.TXT and IZVADS.TXT.
struct dos_names_row {
    const char* name;
    std::vector<std::pair<std::string, std::string>> files;  // name, bytes
    const char* read_only;                                   // a name to make read-only
    const char* directory;                                   // a name to make a directory
    int status;
    // The bytes expected under a name spelled exactly so; nullopt means that the directory must
    // hold no entry with that spelling.
    std::vector<std::pair<std::string, std::optional<std::string>>> after;
    bool posix_only;  // the case-insensitive Windows file system sees these differently
};

// Each row is a bare run in its own directory. A name found in another case is used as it stands,
// and a new output gets the lower-case name. Two spellings are ambiguous only if neither is the
// exact one. With an ambiguous input the run still writes its 0; with an ambiguous output it
// writes nothing.
TEST(command_line, dos_names_in_any_case) {
    // clang-format off
    const dos_names_row rows[] = {
        {"exact names", {{"ievads.txt", "3 5 2 4 8"}, {"izvads.txt", "0"}}, nullptr, nullptr, 0,
         {{"izvads.txt", "48"}}, false},
        {"upper case only", {{"IEVADS.TXT", "3 5 2 4 8"}, {"IZVADS.TXT", "0"}}, nullptr, nullptr, 0,
         {{"IZVADS.TXT", "48"}}, false},
        {"upper-case input, no output yet", {{"IEVADS.TXT", "3 5 2 4 8"}}, nullptr, nullptr, 0,
         {{"izvads.txt", "48"}}, false},
        {"mixed case", {{"Ievads.Txt", "3 5 2 4 8"}, {"IzVads.txt", "0"}}, nullptr, nullptr, 0,
         {{"IzVads.txt", "48"}}, false},
        {"upper-case read-only output", {{"IEVADS.TXT", "3 5 2 4 8"}, {"IZVADS.TXT", "old"}}, "IZVADS.TXT",
         nullptr, 1, {{"IZVADS.TXT", "old"}, {"izvads.txt", std::nullopt}}, false},
        {"upper-case directory output", {{"IEVADS.TXT", "3 5 2 4 8"}}, nullptr, "IZVADS.TXT", 1,
         {{"izvads.txt", std::nullopt}}, false},
        {"both cases of the input", {{"IEVADS.TXT", "3 5 2 4 8"}, {"Ievads.txt", "3 7 5 5 5"}}, nullptr, nullptr,
         1, {{"izvads.txt", "0"}}, true},
        {"both cases of the output", {{"ievads.txt", "3 5 2 4 8"}, {"IZVADS.TXT", "a"}, {"Izvads.txt", "b"}},
         nullptr, nullptr, 1, {{"IZVADS.TXT", "a"}, {"Izvads.txt", "b"}, {"izvads.txt", std::nullopt}}, true},
        {"exact name beside another case", {{"ievads.txt", "3 5 2 4 8"}, {"IEVADS.TXT", "3 7 5 5 5"}}, nullptr,
         nullptr, 0, {{"izvads.txt", "48"}}, true},
    };
    // clang-format on
    for (const dos_names_row& row : rows) {
#ifdef _WIN32
        // These rows need two files whose names differ only in case.
        if (row.posix_only) continue;
#endif
        SCOPED_TRACE(row.name);
        archive a;
        fs::path dir = a.add("f", std::nullopt);
        for (const auto& [name, bytes] : row.files) write_file((dir / name).string(), bytes);
        if (row.read_only != nullptr)
            fs::permissions(dir / row.read_only,
                            fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                            fs::perm_options::remove);
        if (row.directory != nullptr) fs::create_directory(dir / row.directory);
        run_result r = run_gpsum(dir.string(), a.capture);
        EXPECT_EQ(r.status, row.status);
        // A bare run says nothing about names it could not use, so the status and the files are
        // the only evidence.
        EXPECT_EQ(r.out + r.err, "");
        for (const auto& [name, bytes] : row.after) {
            SCOPED_TRACE(name);
            bool listed = false;
            // Spellings are compared through a listing, since on a volume that ignores case
            // fs::exists would find IZVADS.TXT under the name izvads.txt as well.
            for (const auto& entry : fs::directory_iterator(dir))
                listed = listed || entry.path().filename().string() == name;
            EXPECT_EQ(listed, bytes.has_value());
            if (bytes && listed) {
                EXPECT_EQ(read_file((dir / name).string()), *bytes);
            }
        }
        if (row.directory != nullptr) {
            // The run failed because of this directory and must not have replaced it.
            EXPECT_TRUE(fs::is_directory(dir / row.directory));
        }
    }
}

#ifndef _WIN32
TEST(command_line, dos_names_symlinks_and_reports) {
    archive a;
    fs::path dir = a.add("f", std::nullopt);
    // The real input lies outside the folder, so it can be reached only by following the link.
    write_file(a.capture.file("elsewhere"), "3 5 2 4 8");
    fs::create_symlink(a.capture.file("elsewhere"), dir / "IEVADS.TXT");
    write_file((dir / "IZVADS.TXT").string(), "48");
    // A link is a reason, not an input, unless links are to be followed.
    run_result refused = a.gpsum({"check", "f"});
    EXPECT_EQ(refused.out, "f: FAILED (IEVADS.TXT is a symbolic link)\n");
    EXPECT_EQ(refused.status, 1);
    run_result c = a.gpsum({"check", "--json", "--follow-symlinks", "f"});
    // The record gives the names as they are spelled on the disk, not the lower-case names that
    // were looked for.
    EXPECT_NE(c.out.find("\"input\":\"IEVADS.TXT\",\"output\":\"IZVADS.TXT\",\"ok\":true"), std::string::npos) << c.out;
    run_result r = a.gpsum({"run", "--follow-symlinks", "f"});
    EXPECT_EQ(r.status, 0);
    // The result went to the upper-case file, found by its other spelling.
    EXPECT_EQ(read_file((dir / "IZVADS.TXT").string()), "48");
    fs::path both = a.add("both", std::nullopt);
    write_file((both / "IEVADS.TXT").string(), "1");
    write_file((both / "Ievads.txt").string(), "2");
    write_file((both / "izvads.txt").string(), "48");
    run_result amb = a.gpsum({"run", "both"});
    // Only the beginning is compared, because the order in which a directory lists the two names
    // is not fixed.
    EXPECT_EQ(amb.err.rfind("gpsum: both: ievads.txt is ambiguous: ", 0), 0u) << amb.err;
    // Named, as found by a walk: no input, and the result it holds is kept.
    EXPECT_EQ(amb.status, 1);
    // The bare run would write a 0 for an ambiguous input. A folder named to run is left alone, so
    // its earlier result survives.
    EXPECT_EQ(read_file((both / "izvads.txt").string()), "48");
}
#endif

}  // namespace
}  // namespace gpsum_test
