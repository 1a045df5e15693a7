// gpsum_run, gpsum_check and gpsum_explain_folder on folders on disk, held
// against `gpsum run --json`, `gpsum check --json` and `gpsum explain
// --json` on twins of the same folders: each record the library fills is
// written out as the command's JSON line and compared whole.
#include "gpsum.h"
#include "gpsum_process.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace gpsum_test {
namespace {

namespace fs = std::filesystem;

// A JSON string of bytes below 128, as the command writes one.
std::string json(const std::string& bytes) {
    std::string out = "\"";
    for (char c : bytes) {
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            // Where char is signed, a byte above 127 is negative and would pass for a control
            // without the cast.
            if (static_cast<unsigned char>(c) < 0x20) {
                char hex[8];
                std::snprintf(hex, sizeof hex, "\\u%04x", c);
                out += hex;
            } else {
                out += c;
            }
        }
    }
    return out + "\"";
}

// An empty C string stands for an absent value and is written as null, not as an empty JSON
// string.
std::string json_or_null(const char* text) { return text[0] != '\0' ? json(text) : "null"; }

std::string common_fields(const std::string& folder, const gpsum_outcome& o) {
    return "{\"type\":\"folder\",\"folder\":" + json(folder) +
           ",\"archive\":null,\"path\":null,\"status\":" + std::to_string(o.status) +
           ",\"result\":" + json_or_null(o.text) + ",\"fault\":" + json_or_null(o.fault_name) +
           ",\"reason\":" + json_or_null(o.reason) + ",\"input\":" + json(o.input_name) +
           ",\"output\":" + json(o.output_name);
}

// Closes the object and ends the line, so it has to be appended last. A verdict without a name
// becomes "?", which fails the comparison instead of building a string from a null pointer.
std::string verdict_field(const gpsum_outcome& o) {
    const char* name = gpsum_verdict_name(o.verdict);
    return ",\"verdict\":\"" + std::string(name != nullptr ? name : "?") + "\"}\n";
}

std::string run_line(const std::string& folder, const gpsum_outcome& o) {
    return common_fields(folder, o) + verdict_field(o);
}

std::string check_line(const std::string& folder, const gpsum_check_outcome& c, int diagnosis) {
    std::string line = common_fields(folder, c.run);
    line += std::string(",\"ok\":") + (c.ok ? "true" : "false");
    line += ",\"expected\":" + (c.expected_known ? json(std::string(c.expected, c.expected_length)) : "null");
    line += ",\"found\":" + (c.found_known ? json(std::string(c.found, c.found_length)) : "null");
    line += ",\"found_size\":" + (c.found_known ? std::to_string(c.found_size) : "null");
    const char* diagnosed = gpsum_diagnosis_name(diagnosis);
    line += ",\"diagnosis\":" + (diagnosed != nullptr ? json(diagnosed) : "null");
    return line + verdict_field(c.run);
}

// A folder as a case lays it out, in a directory of its own.
struct folder_case {
    std::string name;
    // Receives a folder that already exists and is empty. It may fill the folder or, as "not
    // there" does, remove it.
    std::function<void(const fs::path&)> lay_out;
};

void put(const fs::path& folder, const std::string& name, const std::string& bytes) {
    write_file((folder / name).string(), bytes);
}

// clang-format off
const std::vector<folder_case> folder_cases = {
    {"a result", [](const fs::path& f) { put(f, "ievads.txt", "3 5 2 4 8"); }},
    {"a result over an older one", [](const fs::path& f) { put(f, "ievads.txt", "3 5 2 3 4.5"); put(f, "izvads.txt", "16.875"); }},
    {"izvads.txt tampered", [](const fs::path& f) { put(f, "ievads.txt", "3 5 2 4 8"); put(f, "izvads.txt", "49"); }},
    {"izvads.txt with a line end", [](const fs::path& f) { put(f, "ievads.txt", "3 5 2 4 8"); put(f, "izvads.txt", "48\r\n"); }},
    {"izvads.txt long", [](const fs::path& f) { put(f, "ievads.txt", "3 5 2 4 8"); put(f, "izvads.txt", std::string(100, '4')); }},
    {"izvads.txt under 24-bit precision", [](const fs::path& f) { put(f, "ievads.txt", "2 10 1 1.1"); put(f, "izvads.txt", "13.837425"); }},
    {"izvads.txt written another way", [](const fs::path& f) { put(f, "ievads.txt", "2 10 1 1.1"); put(f, "izvads.txt", "1.3837426E+01"); }},
    {"izvads.txt empty", [](const fs::path& f) { put(f, "ievads.txt", "3 5 2 4 8"); put(f, "izvads.txt", ""); }},
    {"a stop", [](const fs::path& f) { put(f, "ievads.txt", "2 5 0 0"); }},
    {"a stop beside an izvads.txt", [](const fs::path& f) { put(f, "ievads.txt", "3 5 0 1 2"); put(f, "izvads.txt", "7"); }},
    {"an overflow", [](const fs::path& f) { put(f, "ievads.txt", "3 128 1 2 4"); }},
    {"no ievads.txt", [](const fs::path&) {}},
    {"no ievads.txt, an izvads.txt", [](const fs::path& f) { put(f, "izvads.txt", "0"); }},
    {"names in capitals", [](const fs::path& f) { put(f, "IEVADS.TXT", "3 5 2 4 8"); put(f, "Izvads.Txt", "48"); }},
    {"two ievads.txt ignoring case", [](const fs::path& f) { put(f, "IEVADS.TXT", "3 5 2 4 8"); put(f, "Ievads.txt", "1 1 1"); }},
    {"two izvads.txt ignoring case", [](const fs::path& f) { put(f, "ievads.txt", "3 5 2 4 8"); put(f, "IZVADS.TXT", "48"); put(f, "izvads.TXT", "48"); }},
    {"ievads.txt a directory", [](const fs::path& f) { fs::create_directory(f / "ievads.txt"); }},
    {"izvads.txt a directory", [](const fs::path& f) { put(f, "ievads.txt", "3 5 2 4 8"); fs::create_directory(f / "izvads.txt"); }},
    {"ievads.txt a symbolic link", [](const fs::path& f) { put(f, "real.txt", "3 5 2 4 8"); fs::create_symlink("real.txt", f / "ievads.txt"); }},
    {"izvads.txt read-only", [](const fs::path& f) {
        put(f, "ievads.txt", "3 5 2 4 8"); put(f, "izvads.txt", "1");
        fs::permissions(f / "izvads.txt", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    }},
    {"izvads.txt a second name of ievads.txt", [](const fs::path& f) { put(f, "ievads.txt", "3 5 2 4 8"); fs::create_hard_link(f / "ievads.txt", f / "izvads.txt"); }},
    {"two ievads.txt ignoring case beside an izvads.txt", [](const fs::path& f) { put(f, "IEVADS.TXT", "3 5 2 4 8"); put(f, "Ievads.txt", "1 1 1"); put(f, "izvads.txt", "48"); }},
    {"not there", [](const fs::path& f) { fs::remove(f); }},
};
// clang-format on

// Twin folders laid out alike: one for the library, one for the command.
struct twins {
    // The two paths below are initialised from top, and members are initialised in the order they
    // are declared, so top has to stay first.
    temp_dir top, capture;
    fs::path library = top.path() / "library";
    fs::path command = top.path() / "command";
    // The layout runs once for each folder, so whatever the library writes in its twin cannot
    // change what the command finds in the other.
    explicit twins(const folder_case& c) {
        for (const fs::path& f : {library, command}) {
            fs::create_directory(f);
            c.lay_out(f);
        }
    }
    // The command is given its own twin's path, so its record names that path. The tests build
    // their expected lines with t.command for this reason.
    run_result run_command(const std::string& mode) {
        return run_gpsum(top.path().string(), capture, {mode, "--json", command.string()});
    }
};

// A missing file and a directory of that name both give "(none)", while an empty file gives "", so
// a file created but left empty still differs from none.
std::string file_or_none(const fs::path& file) {
    return fs::is_regular_file(file) ? read_file(file.string()) : std::string("(none)");
}

TEST(library_folders, run_as_the_command) {
    for (const folder_case& c : folder_cases) {
        SCOPED_TRACE(c.name);
        twins t(c);
        gpsum_outcome o;
        ASSERT_EQ(gpsum_run(t.library.c_str(), &o), GPSUM_OK);
        run_result r = t.run_command("run");
        // The command's first line: the summary record follows it.
        EXPECT_EQ(run_line(t.command.string(), o), r.out.substr(0, r.out.find('\n') + 1));
        EXPECT_EQ(file_or_none(t.library / "izvads.txt"), file_or_none(t.command / "izvads.txt"));
        EXPECT_EQ(std::string(o.stop_lines).empty(), o.status != 3);
    }
}

TEST(library_folders, check_as_the_command) {
    for (const folder_case& c : folder_cases) {
        SCOPED_TRACE(c.name);
        twins t(c);
        gpsum_check_outcome k;
        int diagnosis = -1;
        ASSERT_EQ(gpsum_check_diagnosed(t.library.c_str(), &k, &diagnosis), GPSUM_OK);
        run_result r = t.run_command("check");
        // The command's first line: the summary record follows it.
        EXPECT_EQ(check_line(t.command.string(), k, diagnosis), r.out.substr(0, r.out.find('\n') + 1));
        EXPECT_EQ(k.ok, r.status == 0 ? 1 : 0);
        // The record without the diagnosis is the same record.
        gpsum_check_outcome plain;
        ASSERT_EQ(gpsum_check(t.library.c_str(), &plain), GPSUM_OK);
        EXPECT_EQ(check_line(t.command.string(), plain, diagnosis), check_line(t.command.string(), k, diagnosis));
        // A check writes nothing.
        EXPECT_EQ(file_or_none(t.library / "izvads.txt"), file_or_none(t.command / "izvads.txt"));
    }
}

TEST(library_folders, explain_as_the_command) {
    for (const folder_case& c : folder_cases) {
        SCOPED_TRACE(c.name);
        twins t(c);
        char* line = nullptr;
        ASSERT_EQ(gpsum_explain_folder(t.library.c_str(), &line), GPSUM_OK);
        ASSERT_NE(line, nullptr);
        std::string library = line;
        gpsum_free(line);
        std::string command = t.run_command("explain").out;
        // The records differ only in the folder named.
        std::string named = "{\"type\":\"folder\",\"folder\":" + json(t.library.string());
        ASSERT_EQ(library.compare(0, named.size(), named), 0) << library;
        EXPECT_EQ("{\"type\":\"folder\",\"folder\":" + json(t.command.string()) + library.substr(named.size()) + "\n",
                  command);
    }
}

// What a process sends through a pipe, made in a child whose file-size
// limit is 0: the child's exit status (-1 when a signal ended it) and the
// bytes it wrote to fd.
struct limited_child {
    int status = -1;
    std::string sent;
};

// Forks, lowers the limit in the child only, runs act there with the pipe's write end, and gathers
// what it sends until the pipe closes. If the pipe cannot be made the status stays -1.
limited_child with_no_file_size(const std::function<void(int fd)>& act) {
    int ends[2];
    limited_child c;
    if (pipe(ends) != 0) return c;
    pid_t child = fork();
    if (child == 0) {
        close(ends[0]);
        rlimit none{0, 0};
        // Reads the present limits so that only the soft one is lowered and the hard one is kept.
        // The limit applies to files, not pipes, so the child can still send its record.
        getrlimit(RLIMIT_FSIZE, &none);
        none.rlim_cur = 0;
        if (setrlimit(RLIMIT_FSIZE, &none) != 0) _exit(126);
        act(ends[1]);
        // _exit skips the exit handlers and the stdio buffers copied from the test process, which
        // would otherwise run or be flushed twice.
        _exit(0);
    }
    // The parent's copy of the write end must be closed before reading, or read would never report
    // the end of the data.
    close(ends[1]);
    char block[4096];
    // The pipe is drained before waitpid, because a child blocked on a full pipe would never exit.
    for (ssize_t n; (n = read(ends[0], block, sizeof block)) > 0;) c.sent.append(block, static_cast<std::size_t>(n));
    close(ends[0]);
    int wstatus = 0;
    waitpid(child, &wstatus, 0);
    if (WIFEXITED(wstatus)) c.status = WEXITSTATUS(wstatus);
    return c;
}

// Goes on after a partial write and gives up on an error. The text received is then short and
// fails the comparison.
void send(int fd, const std::string& bytes) {
    for (std::size_t at = 0; at < bytes.size();) {
        ssize_t n = write(fd, bytes.data() + at, bytes.size() - at);
        if (n <= 0) return;
        at += static_cast<std::size_t>(n);
    }
}

// A write beyond the file-size limit raises SIGXFSZ, whose default action
// ends the process: the call fails as a write, as the command's run does,
// and leaves the caller running with its signal mask as it was.
TEST(library_folders, write_beyond_file_size_limit) {
    const folder_case c{"a result", [](const fs::path& f) { put(f, "ievads.txt", "3 5 2 4 8"); }};
    twins t(c);
    sigset_t mask_before;
    pthread_sigmask(SIG_SETMASK, nullptr, &mask_before);
    limited_child library = with_no_file_size([&](int fd) {
        gpsum_outcome o;
        if (gpsum_run(t.library.c_str(), &o) != GPSUM_OK) _exit(125);
        sigset_t mask_after, pending;
        pthread_sigmask(SIG_SETMASK, nullptr, &mask_after);
        sigpending(&pending);
        for (int sig = 1; sig < 32; ++sig)
            if (sigismember(&mask_before, sig) != sigismember(&mask_after, sig) || sigismember(&pending, sig))
                _exit(124);
        send(fd, run_line(t.command.string(), o));
    });
    std::vector<std::string> words = gpsum_command();
    for (const char* word : {"run", "--json"}) words.push_back(word);
    words.push_back(t.command.string());
    limited_child command = with_no_file_size([&](int fd) {
        std::vector<char*> argv;
        for (std::string& word : words) argv.push_back(word.data());
        argv.push_back(nullptr);
        int quiet = open("/dev/null", O_WRONLY);
        dup2(fd, 1);
        dup2(quiet, 2);
        execvp(argv[0], argv.data());
        _exit(127);
    });
    EXPECT_EQ(library.status, 0);
    EXPECT_EQ(command.status, 1);
    EXPECT_NE(command.sent, "");
    // The command's first line: the summary record follows it.
    EXPECT_EQ(library.sent, command.sent.substr(0, command.sent.find('\n') + 1));
    EXPECT_EQ(file_or_none(t.library / "izvads.txt"), file_or_none(t.command / "izvads.txt"));
}

// A check's fields one by one, for what each case means.
TEST(library_folders, check_verdicts) {
    struct row {
        const char* name;
        int verdict;
        int ok;
        // An empty string here means that no output text was found.
        const char* found;
    };
    // clang-format off
    const row rows[] = {
        {"a result", GPSUM_VERDICT_NO_OUTPUT, 0, ""},
        {"a result over an older one", GPSUM_VERDICT_OK, 1, "16.875"},
        {"izvads.txt tampered", GPSUM_VERDICT_MISMATCH, 0, "49"},
        {"a stop", GPSUM_VERDICT_STOPS, 1, ""},
        {"izvads.txt a directory", GPSUM_VERDICT_OUTPUT_UNREADABLE, 0, ""},
        {"no ievads.txt", GPSUM_VERDICT_INPUT_UNREADABLE, 0, ""},
        {"two izvads.txt ignoring case", GPSUM_VERDICT_AMBIGUOUS, 0, ""},
        {"not there", GPSUM_VERDICT_NOT_A_FOLDER, 0, ""},
    };
    // clang-format on
    for (const row& w : rows) {
        SCOPED_TRACE(w.name);
        const folder_case* c = nullptr;
        for (const folder_case& each : folder_cases)
            if (each.name == w.name) c = &each;
        // A name that matches no entry of folder_cases ends the test here instead of dereferencing
        // null.
        ASSERT_NE(c, nullptr);
        twins t(*c);
        gpsum_check_outcome k;
        ASSERT_EQ(gpsum_check(t.library.c_str(), &k), GPSUM_OK);
        EXPECT_EQ(k.run.verdict, w.verdict);
        EXPECT_EQ(k.ok, w.ok);
        EXPECT_EQ(std::string(k.found, k.found_length), w.found);
        // The size is compared only when a text was found: "16.875" expects 6 and "49" expects 2,
        // while -1 on both sides stands for none.
        EXPECT_EQ(k.found_known ? k.found_size : -1, w.found[0] != '\0' ? static_cast<long long>(strlen(w.found)) : -1);
    }
}

// Each explanation of a stored izvads.txt the check gives, for a mismatch
// only.  "2 10 1 1.1" gives 13.837426 (53-bit precision alike, 24-bit
// precision and extended powers 13.837425: the first tried is named);
// "2 20 1 1.1" 55.175004 (extended powers 55.174999); "2 60 1 1.05"
// 351.533642 (53-bit precision and extended powers 351.533718).
TEST(library_folders, check_diagnoses) {
    struct row {
        const char* input;
        std::string stored;
        bool input_later;  // ievads.txt's time set after izvads.txt's
        int verdict;
        int diagnosis;
    };
    // clang-format off
    const row rows[] = {
        {"2 60 1 1.05", "351.533718", false, GPSUM_VERDICT_MISMATCH, GPSUM_DIAGNOSIS_PRECISION_53},
        {"2 10 1 1.1", "13.837425", false, GPSUM_VERDICT_MISMATCH, GPSUM_DIAGNOSIS_PRECISION_24},
        {"2 20 1 1.1", "55.174999", false, GPSUM_VERDICT_MISMATCH, GPSUM_DIAGNOSIS_EXTENDED_POWERS},
        {"2 10 1 1.1", "1.3837426E+01", false, GPSUM_VERDICT_MISMATCH, GPSUM_DIAGNOSIS_TEXT_FORM},
        {"2 10 1 1.1", "13.837426\r\n", false, GPSUM_VERDICT_MISMATCH, GPSUM_DIAGNOSIS_LINE_END},
        {"2 10 1 1.1", "", false, GPSUM_VERDICT_MISMATCH, GPSUM_DIAGNOSIS_EMPTY},
        {"2 10 1 1.1", "99", true, GPSUM_VERDICT_MISMATCH, GPSUM_DIAGNOSIS_INPUT_NEWER},
        {"2 10 1 1.1", "99", false, GPSUM_VERDICT_MISMATCH, GPSUM_DIAGNOSIS_NONE},
        // A file longer than what a check reads of it is not weighed.
        {"2 10 1 1.1", std::string(70, ' ') + "13.837426", true, GPSUM_VERDICT_MISMATCH, GPSUM_DIAGNOSIS_NONE},
        // Not a mismatch: nothing to explain, however new the input.
        {"2 10 1 1.1", "13.837426", true, GPSUM_VERDICT_OK, GPSUM_DIAGNOSIS_NONE},
        {"2 5 0 0", "", true, GPSUM_VERDICT_STOPS_UNVERIFIED, GPSUM_DIAGNOSIS_NONE},
    };
    // clang-format on
    for (const row& w : rows) {
        SCOPED_TRACE(std::string(w.input) + " / " + json(w.stored));
        temp_dir top;
        put(top.path(), "ievads.txt", w.input);
        put(top.path(), "izvads.txt", w.stored);
        auto stored = fs::last_write_time(top.path() / "izvads.txt");
        fs::last_write_time(top.path() / "ievads.txt",
                            w.input_later ? stored + std::chrono::seconds(5) : stored - std::chrono::seconds(5));
        gpsum_check_outcome k;
        int diagnosis = -1;
        ASSERT_EQ(gpsum_check_diagnosed(top.path().c_str(), &k, &diagnosis), GPSUM_OK);
        EXPECT_EQ(k.run.verdict, w.verdict);
        EXPECT_EQ(diagnosis, w.diagnosis);
        // A check reads izvads.txt and writes nothing.
        EXPECT_EQ(read_file((top.path() / "izvads.txt").string()), w.stored);
    }
}

// The library computes with the software arithmetic and the command, on a
// host with an x87 unit, on the unit: results each variant made (the
// command's explain --as) are diagnosed alike by both, so that the
// variants' reader, power loops and formatter agree bit for bit on the two
// arithmetics, over random progressions of up to six members written with
// up to 20 digits, ratios above and below 1, and up to 300 iterations.
TEST(library_folders, variants_diagnosed_alike_in_both_arithmetics) {
    std::mt19937_64 rng(36);
    const char* const variants[] = {"precision_53", "precision_24", "extended_powers"};
    int compared = 0;
    for (int i = 0; i < 60; ++i) {
        auto below = [&](std::uint64_t n) { return rng() % n; };
        std::uint64_t n = 2 + below(5);
        std::uint64_t m = n + below(i % 4 == 0 ? 300 : 40);
        std::string input = std::to_string(n) + " " + std::to_string(m);
        // First term and ratio as decimal texts; the members their products.
        double first = static_cast<double>(1 + below(999)) / static_cast<double>(1 + below(99));
        double ratio = 0.5 + static_cast<double>(below(3000)) / 1000.0;
        if (below(4) == 0) ratio = 1.0 + static_cast<double>(1 + below(9)) * 1e-7;
        for (std::uint64_t k = 0; k < n; ++k) {
            char member[64];
            std::snprintf(member, sizeof member, " %.*g", static_cast<int>(6 + below(15)), first);
            input += member;
            first *= ratio;
        }
        for (const char* variant : variants) {
            SCOPED_TRACE(input + " as " + variant);
            temp_dir top, capture;
            put(top.path(), "ievads.txt", input);
            run_result as = run_gpsum(top.path().string(), capture, {"explain", "--json", "--as", variant, "."});
            std::size_t at = as.out.find("\"result\":\"");
            if (as.status != 0 || at == std::string::npos) continue;
            at += 10;
            put(top.path(), "izvads.txt", as.out.substr(at, as.out.find('"', at) - at));
            run_result command = run_gpsum(top.path().string(), capture, {"check", "--json", "."});
            gpsum_check_outcome k;
            int diagnosis = -1;
            ASSERT_EQ(gpsum_check_diagnosed(top.path().c_str(), &k, &diagnosis), GPSUM_OK);
            EXPECT_EQ(check_line(".", k, diagnosis), command.out.substr(0, command.out.find('\n') + 1));
            ++compared;
        }
    }
    EXPECT_GT(compared, 100);
}

// A run that would write through another name of izvads.txt, or for an
// input that is two files, leaves every file as it was.
TEST(library_folders, run_refuses_what_it_cannot_write_alone) {
    struct row {
        const char* name;
        int verdict;
        const char* reason;
        std::vector<std::pair<std::string, std::string>> after;  // name, bytes
    };
    // clang-format off
    const row rows[] = {
        {"izvads.txt a second name of ievads.txt", GPSUM_VERDICT_NOT_WRITTEN, "izvads.txt is a hard link",
         {{"ievads.txt", "3 5 2 4 8"}, {"izvads.txt", "3 5 2 4 8"}}},
        {"two ievads.txt ignoring case beside an izvads.txt", GPSUM_VERDICT_AMBIGUOUS,
         "ievads.txt is ambiguous: IEVADS.TXT Ievads.txt", {{"izvads.txt", "48"}}},
    };
    // clang-format on
    for (const row& w : rows) {
        SCOPED_TRACE(w.name);
        const folder_case* c = nullptr;
        for (const folder_case& each : folder_cases)
            if (each.name == w.name) c = &each;
        ASSERT_NE(c, nullptr);
        twins t(*c);
        gpsum_outcome o;
        ASSERT_EQ(gpsum_run(t.library.c_str(), &o), GPSUM_OK);
        EXPECT_EQ(o.status, 1);
        EXPECT_EQ(o.verdict, w.verdict);
        EXPECT_EQ(std::string(o.reason), w.reason);
        for (const auto& [name, bytes] : w.after) EXPECT_EQ(file_or_none(t.library / name), bytes) << name;
    }
}

// A file given as the folder: the library reads no archives, so it is no
// folder (the command looks inside it for an archive first).
TEST(library_folders, a_file_is_no_folder) {
    temp_dir top;
    // The content would be a good input, so the verdict comes from the path being a file and not
    // from what it holds.
    write_file(top.file("plain"), "3 5 2 4 8");
    gpsum_check_outcome k;
    ASSERT_EQ(gpsum_check(top.file("plain").c_str(), &k), GPSUM_OK);
    EXPECT_EQ(k.run.verdict, GPSUM_VERDICT_NOT_A_FOLDER);
    EXPECT_EQ(k.ok, 0);
    gpsum_outcome o;
    ASSERT_EQ(gpsum_run(top.file("plain").c_str(), &o), GPSUM_OK);
    EXPECT_EQ(o.verdict, GPSUM_VERDICT_NOT_A_FOLDER);
    EXPECT_EQ(o.status, 1);
    EXPECT_EQ(std::string(o.reason), "Not a directory");
}

}  // namespace
}  // namespace gpsum_test
