// Windows alone: folder and list names beyond the ANSI code page, lists
// with CR LF line ends, run --replace, links where the system makes them,
// the locks that keep a reader and a writer of izvads.txt apart, and the
// folder wildcards that the program expands itself.
#include "gpsum_process.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>
#include <windows.h>

namespace gpsum_test {
namespace {

namespace fs = std::filesystem;
using args = std::vector<std::string>;

// Names here are UTF-8, as gpsum takes them; fs::path keeps them whole.
fs::path named(const std::string& utf8) { return fs::path(std::u8string(utf8.begin(), utf8.end())); }

// The way back from named(): char8_t is a type of its own, so the bytes are copied over one by one
// into a std::string. Failure messages, the names listing() returns and the list paths put into a
// command line come through here, and none of them passes through the ANSI code page.
std::string utf8_of(const fs::path& p) {
    std::u8string u = p.u8string();
    return std::string(u.begin(), u.end());
}

// Files by their wide names: the narrow helpers take the ANSI code page.
void put(const fs::path& p, const std::string& bytes) {
    // CREATE_ALWAYS empties a file that is already there, so one path can be put again with
    // shorter bytes. It fails on an existing file marked hidden, which is why the tests put a file
    // first and mark it afterwards. Share mode 0 refuses any other opening until the handle is
    // closed below.
    HANDLE h = CreateFileW(p.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    // An ASSERT in a helper returns from the helper alone: the test is marked failed but its body
    // goes on after the call.
    ASSERT_NE(h, INVALID_HANDLE_VALUE) << utf8_of(p);
    DWORD written = 0;
    WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    CloseHandle(h);
    // Checked after CloseHandle, since a failing ASSERT returns at once and would leave the handle
    // open.
    ASSERT_EQ(written, bytes.size());
}

// The bytes of a file, or nullopt when it cannot be opened. A missing file thus differs from an
// empty one, and comparing the result with a string fails for a missing file instead of passing
// for "". A directory gives nullopt too, as CreateFileW opens one only with
// FILE_FLAG_BACKUP_SEMANTICS.
std::optional<std::string> got(const fs::path& p) {
    HANDLE h = CreateFileW(p.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return std::nullopt;
    std::string bytes;
    char block[4096];
    // At the end of the file ReadFile succeeds with n at 0, so the loop needs both conditions: the
    // call's result for an error, n for the end.
    DWORD n = 0;
    while (ReadFile(h, block, sizeof block, &n, nullptr) && n > 0) bytes.append(block, n);
    CloseHandle(h);
    return bytes;
}

// The names in a folder, as the folder holds them.
std::vector<std::string> listing(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) names.push_back(utf8_of(entry.path().filename()));
    // directory_iterator promises no order, so the names are sorted by their bytes. Upper case
    // comes before lower: a row must expect IZVADS.TXT ahead of ievads.txt.
    std::sort(names.begin(), names.end());
    return names;
}

// Takes every CR out of both streams, so that the rows can be written with bare \n. A CR that
// belongs to a message would vanish as well; no row can test for one.
run_result without_cr(run_result r) {
    for (std::string* text : {&r.out, &r.err}) std::erase(*text, '\r');
    return r;
}

// One test's folders: root is where gpsum runs, so that words such as "f" are found under it, and
// capture takes the output, the lists and the standard input. Keeping the two apart matters to the
// tests that list or expand what root holds, as a captured file there would be among the names.
struct archive {
    temp_dir root;
    temp_dir capture;

    // Makes the folder and whichever of the two files is given; nullopt leaves a file out, while
    // an empty string would make an empty file. Missing parents are made and an existing folder is
    // taken as it is, so "sub" and then "sub/x" can both be added.
    fs::path add(const std::string& name, const std::optional<std::string>& input,
                 const std::optional<std::string>& output = std::nullopt) {
        fs::path dir = root.path() / named(name);
        fs::create_directories(dir);
        if (input) put(dir / "ievads.txt", *input);
        if (output) put(dir / "izvads.txt", *output);
        return dir;
    }
    // Runs gpsum to its end in root with the given words, and returns its status and both streams
    // without CRs.
    run_result gpsum(const args& a, const std::string& input_file = {}) {
        return without_cr(run_gpsum(root.path().string(), capture, a, input_file));
    }
};

const std::string latvian = "\xC4\xA3\xC4\x81\xC4\x93\xC5\xA1";  // ģāēš
// The first character takes four bytes in UTF-8 and two units in UTF-16, D834 DD1E, so a
// conversion that handles one unit at a time would break it. The space also tests that the name
// stays one argument.
const std::string clef = "\xF0\x9D\x84\x9E atsl\xC4\x93ga";      // 𝄞 atslēga, beyond 16 bits
// Not created by any row: it is the name for a folder that cannot be entered, and the test checks
// after each run that it still does not exist.
const std::string absent = "\xC5\x86";                           // ņ
const std::string empty_folder = "tuk\xC5\xA1s";                 // tukšs
const std::string list_name = "saraksts \xC4\xB7.txt";           // saraksts ķ.txt

// The input "3 5 2 4 8" gives 48. The test stores 47 in this folder and 48 in the other, so a
// check of both has one failure and one success, and their order in the output shows the order in
// which the names were taken.
const std::string latvian_fails = latvian + ": FAILED (has \"47\", gives \"48\")\n";
const std::string clef_ok = clef + ": OK\n";

// A command and what it should leave, over the same three folders for every row: ģāēš with a wrong
// result, 𝄞 atslēga with a right one and tukšs without ievads.txt. The last field tells whether
// ģāēš was written to: 47 after a check, an explain or a run of another folder, 48 after a run
// that names it.
struct unicode_row {
    const char* what;
    args words;        // "LIST" is replaced by the list's path
    std::string list;  // the list's bytes
    bool list_on_input;
    std::string out;  // exact, or a part of it when part is set
    bool part;
    std::string err;
    int status;
    std::string latvian_after;  // izvads.txt of ģāēš afterwards
};

TEST(windows, names_beyond_the_ansi_code_page) {
    const std::string warning = "gpsum: WARNING: 1 result did NOT match\ngpsum: 2 folders checked: 1 OK, 1 FAILED\n";
    // clang-format off
    const unicode_row rows[] = {
        {"arguments", {"check", latvian, clef}, "", false, latvian_fails + clef_ok, false, warning, 1, "47"},
        {"a list", {"check", "--files-from", "LIST"}, latvian + "\n" + clef + "\n", false, latvian_fails + clef_ok,
         false, warning, 1, "47"},
        {"a list in CR LF", {"check", "--files-from", "LIST"}, latvian + "\r\n" + clef + "\r\n", false,
         latvian_fails + clef_ok, false, warning, 1, "47"},
        {"a list in CR LF, the last line unended", {"check", "--files-from", "LIST"}, clef + "\r\n" + latvian,
         false, clef_ok + latvian_fails, false, warning, 1, "47"},
        {"a list in CR LF on the standard input", {"check", "--files-from=-"}, latvian + "\r\n\r\n" + clef + "\r\n",
         true, latvian_fails + clef_ok, false, warning, 1, "47"},
        {"a list of NUL-ended entries", {"check", "-0", "--files-from", "LIST"},
         latvian + std::string(1, '\0') + clef + std::string(1, '\0'), false, latvian_fails + clef_ok, false, warning,
         1, "47"},
        // The folder's record, then the summary's.
        {"JSON",
         {"check", "--json", latvian},
         "",
         false,
         "{\"type\":\"folder\",\"folder\":\"" + latvian +
             "\",\"archive\":null,\"path\":null,\"status\":0,\"result\":\"48\",\"fault\":null,\"reason\":null,\"input\":\"ievads.txt\","
             "\"output\":\"izvads.txt\",\"ok\":false,\"expected\":\"48\",\"found\":\"47\",\"found_size\":2,"
             "\"diagnosis\":null,\"verdict\":\"mismatch\"}\n{\"type\":\"summary\",",
         true,
         "gpsum: WARNING: 1 result did NOT match\ngpsum: 1 folder checked: 0 OK, 1 FAILED\n",
         1,
         "47"},
        {"run", {"run", latvian, clef}, "", false, "", false, "gpsum: 2 folders run: 2 written, 0 stopped, 0 not written\n", 0, "48"},
        {"run, JSON",
         {"run", "--json", "--files-from", "LIST"},
         latvian + "\r\n",
         false,
         "{\"type\":\"folder\",\"folder\":\"" + latvian +
             "\",\"archive\":null,\"path\":null,\"status\":0,\"result\":\"48\",\"fault\":null,\"reason\":null,\"input\":\"ievads.txt\","
             "\"output\":\"izvads.txt\",\"verdict\":\"ok\"}\n{\"type\":\"summary\",",
         true,
         "gpsum: 1 folder run: 1 written, 0 stopped, 0 not written\n",
         0,
         "48"},
        {"a folder that is not there", {"run", absent}, "", false, "", false,
         "gpsum: " + absent + ": No such file or directory\ngpsum: WARNING: 1 folder could not be entered\n", 1, "47"},
        {"a folder without input, among names of all kinds", {"run", "--json", empty_folder}, "", false,
         "{\"type\":\"folder\",\"folder\":\"" + empty_folder +
             "\",\"archive\":null,\"path\":null,\"status\":1,\"result\":\"0\",\"fault\":null,\"reason\":\"ievads.txt: No such file or directory\"",
         true, "gpsum: WARNING: 1 input could not be read\n", 1, "47"},
        {"explain", {"explain", latvian}, "", false, "text:                                  \"48\"\n", true, "", 0, "47"},
    };
    // clang-format on
    for (const unicode_row& row : rows) {
        SCOPED_TRACE(row.what);
        // Built anew for each row, because the run rows turn the stored 47 into 48 and a later
        // check would then find nothing wrong.
        archive a;
        fs::path dir = a.add(latvian, "3 5 2 4 8", "47");
        a.add(clef, "3 5 2 4 8", "48");
        fs::path empty = a.add(empty_folder, std::nullopt);
        // The folder is not empty: it holds good input under a name other than ievads.txt, and the
        // row still expects "No such file or directory" as the reason and 0 as the result.
        put(empty / named("\xC4\xBC"
                          "oti.txt"),
            "3 5 2 4 8");  // ļoti.txt
        fs::path list = a.capture.path() / named(list_name);
        // Written for every row, though empty for those that take their folders from the command
        // line. It lies in capture, under a name beyond ASCII, so opening the list is tested as
        // well as reading it.
        put(list, row.list);
        // The rows are const, so the path is put into a copy. A word is replaced when it equals
        // "LIST" as a whole.
        args words = row.words;
        for (std::string& w : words)
            if (w == "LIST") w = utf8_of(list);
        // The standard input is opened by its narrow name.
        std::string input_file;
        if (row.list_on_input) {
            input_file = a.capture.file("input");
            put(input_file, row.list);
        }
        run_result r = a.gpsum(words, input_file);
        EXPECT_EQ(r.status, row.status);
        // The JSON and explain rows give a part of the output; the JSON rows that list a whole
        // record run on into the start of the summary's, which fixes that the folder's record is
        // followed directly by the summary. Standard error is compared whole in either case.
        if (row.part) {
            EXPECT_NE(r.out.find(row.out), std::string::npos) << r.out;
        } else {
            EXPECT_EQ(r.out, row.out);
        }
        EXPECT_EQ(r.err, row.err);
        EXPECT_EQ(got(dir / "izvads.txt"), row.latvian_after);
        // Naming a folder that is not there must not create it, which a run could do on its way to
        // writing a result.
        EXPECT_FALSE(fs::exists(a.root.path() / named(absent)));
    }
}

// run --replace: the new bytes through ".izvads.txt.gpsum-tmp", renamed
// over the old file at the close.
struct replace_row {
    const char* what;
    std::string input;
    const char* output_name;              // the old izvads.txt's name, or nullptr for none
    std::optional<std::string> output;    // its bytes; none for a directory
    DWORD attributes;                     // set on it
    std::optional<std::string> leftover;  // a temporary an earlier run left
    int status;
    std::string err;
    std::vector<std::string> after;     // the folder's names afterwards
    std::optional<std::string> result;  // the bytes of izvads.txt then
};

TEST(windows, replace_goes_through_a_temporary) {
    const char* output = "izvads.txt";
    // What a division by zero in the program under test gives, with status 3. The "a stop" row
    // pairs it with an unchanged "older": a run that stops must not replace the result.
    const std::string stop = "gpsum: f: Floating point error: Divide by 0.\ngpsum: WARNING: 1 run stopped\n";
    const std::string not_written = "gpsum: WARNING: 1 result was not written\n";
    // clang-format off
    const replace_row rows[] = {
        {"an old result", "3 5 2 4 8", output, "47", 0, std::nullopt, 0, "", {"ievads.txt", "izvads.txt"}, "48"},
        {"no result yet", "3 5 2 4 8", nullptr, std::nullopt, 0, std::nullopt, 0, "", {"ievads.txt", "izvads.txt"},
         "48"},
        {"a temporary left behind", "3 5 2 4 8", output, "47", 0, "half", 0, "", {"ievads.txt", "izvads.txt"}, "48"},
        {"the name in upper case", "3 5 2 4 8", "IZVADS.TXT", "47", 0, std::nullopt, 0, "",
         {"IZVADS.TXT", "ievads.txt"}, "48"},
        {"a hidden result", "3 5 2 4 8", output, "47", FILE_ATTRIBUTE_HIDDEN, std::nullopt, 0, "",
         {"ievads.txt", "izvads.txt"}, "48"},
        {"a read-only result", "3 5 2 4 8", output, "47", FILE_ATTRIBUTE_READONLY, std::nullopt, 1,
         "gpsum: f: izvads.txt is read-only\n" + not_written, {"ievads.txt", "izvads.txt"}, "47"},
        {"a directory", "3 5 2 4 8", output, std::nullopt, 0, std::nullopt, 1, "gpsum: f: izvads.txt is a directory\n" + not_written,
         {"ievads.txt", "izvads.txt"}, std::nullopt},
        {"a stop", "3 5 0 1 2", output, "older", 0, std::nullopt, 3, stop, {"ievads.txt", "izvads.txt"}, "older"},
    };
    // clang-format on
    for (const replace_row& row : rows) {
        SCOPED_TRACE(row.what);
        archive a;
        fs::path dir = a.add("f", row.input);
        // Three starting states come from two fields: no output_name means nothing is there, a
        // name with bytes means a file, and a name without bytes means a directory in the file's
        // place.
        if (row.output_name != nullptr) {
            fs::path old = dir / row.output_name;
            if (row.output) put(old, *row.output);
            else fs::create_directory(old);
            // Set after the bytes are in, since put() could not open a file already marked
            // read-only. The ASSERT stands in the test's own body, so here a failure ends the
            // whole test.
            if (row.attributes != 0) {
                ASSERT_TRUE(SetFileAttributesW(old.c_str(), row.attributes));
            }
        }
        // "half" is longer than the new result. If the run wrote over this file without emptying
        // it first, "48" would come out as "48lf" in izvads.txt.
        if (row.leftover) put(dir / ".izvads.txt.gpsum-tmp", *row.leftover);
        run_result r = a.gpsum({"run", "--replace", "f"});
        EXPECT_EQ(r.status, row.status);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, row.err);
        // The whole folder is compared, so a temporary left behind shows as an extra name, after a
        // success, a refusal or a stop alike. It also shows the spelling: a result found as
        // IZVADS.TXT must keep that name through the rename.
        EXPECT_EQ(listing(dir), row.after);
        fs::path result = dir / (row.output_name != nullptr ? row.output_name : output);
        if (row.result) {
            EXPECT_EQ(got(result), row.result);
            // The replacement keeps what the old file was marked with.
            if (row.attributes != 0) {
                EXPECT_NE(GetFileAttributesW(result.c_str()) & row.attributes, 0u);
            }
        }
        // Takes the read-only and hidden marks off again, so that nothing in the folder resists
        // deletion once the row's archive goes out of scope. On an unmarked file or a directory it
        // does no harm.
        SetFileAttributesW(result.c_str(), FILE_ATTRIBUTE_NORMAL);
    }
}

// A check holds izvads.txt shared while it reads it; a run holds it alone
// from before its truncation to its close.  Each waits for the other's hold.
// The pause gives a run or check that did not wait the time to show it:
// one that waits ends only once the file is let go, whatever the pause.
constexpr DWORD pause_ms = 700;

// Holds an existing file open and locked until let_go() or the end of its scope, playing the other
// gpsum in the waiting tests. It owns the handle: pass it by reference, as a copy would unlock and
// close the same handle a second time.
struct held_file {
    HANDLE h;
    // Zeroed, so the lock starts at offset 0; with both length words at MAXDWORD it covers the
    // file whatever size it grows to. UnlockFileEx must be given the same start and length as
    // LockFileEx.
    OVERLAPPED whole{};
    held_file(const fs::path& p, bool exclusive) {
        // All three kinds of sharing are allowed, so that gpsum's own opening is not refused for a
        // sharing violation. What it meets is the byte-range lock taken next, and a lock can be
        // waited for.
        h = CreateFileW(p.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                        nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (h != INVALID_HANDLE_VALUE)
            LockFileEx(h, exclusive ? LOCKFILE_EXCLUSIVE_LOCK : 0, 0, MAXDWORD, MAXDWORD, &whole);
    }
    // Reads through the handle that holds the lock. got() would not do here: it opens a second
    // handle, and an exclusive lock shuts out other handles even in the same process.
    std::string bytes() {
        SetFilePointer(h, 0, nullptr, FILE_BEGIN);
        std::string b;
        char block[64];
        DWORD n = 0;
        while (ReadFile(h, block, sizeof block, &n, nullptr) && n > 0) b.append(block, n);
        return b;
    }
    // For an exclusive hold: a shared lock denies writing to its own holder too. The file is cut
    // to nothing first, so that shorter bytes leave no tail of the old ones.
    void rewrite(const std::string& b) {
        SetFilePointer(h, 0, nullptr, FILE_BEGIN);
        SetEndOfFile(h);
        DWORD n = 0;
        WriteFile(h, b.data(), static_cast<DWORD>(b.size()), &n, nullptr);
    }
    // Can be called twice: the handle is marked invalid after the first, so the destructor finds
    // nothing to do once a test has let go itself.
    void let_go() {
        if (h == INVALID_HANDLE_VALUE) return;
        UnlockFileEx(h, 0, MAXDWORD, MAXDWORD, &whole);
        CloseHandle(h);
        h = INVALID_HANDLE_VALUE;
    }
    ~held_file() { let_go(); }
};

// Starts gpsum while the file is held, gives it pause_ms, notes and perhaps changes the bytes,
// lets go, and then collects the result. The bytes seen during the hold go before the output with
// a "|", so that one comparison covers both.
run_result start_and_finish(archive& a, const args& words, held_file& held, const std::string& change) {
    std::vector<std::string> command = gpsum_command();
    command.insert(command.end(), words.begin(), words.end());
    std::string out = a.capture.file("stdout"), err = a.capture.file("stderr");
    windows_child child = start_windows_child(command, words.size(), a.root.path().string(), out, err, {});
    // Returns early if the child ends, so the full pause is spent on a child that waits, as it
    // should.
    if (child.started) WaitForSingleObject(child.process.hProcess, pause_ms);
    // What the file holds while held: the writer's truncation waits.
    std::string held_bytes = held.bytes();
    // After held.bytes(), so that held_bytes shows what gpsum left in the file and not what the
    // test writes.
    if (!change.empty()) held.rewrite(change);
    // Must come before wait_windows_child(): the child waits for this lock, and waiting for the
    // child while still holding it would never end.
    held.let_go();
    run_result r;
    r.status = wait_windows_child(child);
    // Read once the child has ended, when its output is complete.
    r.out = read_file(out);
    r.err = read_file(err);
    r = without_cr(r);
    r.out = held_bytes + "|" + r.out;
    return r;
}

TEST(windows, readers_and_writers_of_izvads_txt_wait_for_each_other) {
    // In the first row the file holds 47 and the test writes 48 before letting go: a check that
    // waited reads 48 and says OK, one that did not reads 47 and fails. In the run rows "47|"
    // shows that the file was not truncated during the hold, and the final 48 that the run wrote
    // after it, over the 46 in the last row.
    struct row {
        const char* what;
        args words;
        bool exclusive;      // the test holds the file alone, as a run does
        std::string change;  // what the test writes while it holds it
        std::string out;     // the bytes seen while held, "|", then gpsum's output
        int status;
        std::string after;
    };
    // clang-format off
    const row rows[] = {
        {"a check waits for a run's close", {"check", "f"}, true, "48", "47|f: OK\n", 0, "48"},
        {"a run waits for a check's read", {"run", "f"}, false, "", "47|", 0, "48"},
        {"a run waits for another run", {"run", "f"}, true, "46", "47|", 0, "48"},
    };
    // clang-format on
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        archive a;
        fs::path dir = a.add("f", "3 5 2 4 8", "47");
        // Declared after the archive, so it is destroyed first: the handle is closed before the
        // folders go, even if the ASSERT below returns early.
        held_file held(dir / "izvads.txt", r.exclusive);
        ASSERT_NE(held.h, INVALID_HANDLE_VALUE);
        run_result got_run = start_and_finish(a, r.words, held, r.change);
        EXPECT_EQ(got_run.status, r.status);
        EXPECT_EQ(got_run.out, r.out);
        // A check ends with its closing line; a run of one folder says nothing.
        EXPECT_EQ(got_run.err, r.words.front() == "check" ? "gpsum: 1 folder checked: 1 OK, 0 FAILED\n" : "");
        EXPECT_EQ(got(dir / "izvads.txt"), r.after);
    }
}

// Wine and Windows without the privilege or developer mode make no
// symbolic links; where they are made, a batch refuses them as on POSIX.
TEST(windows, symbolic_links_are_reasons) {
    archive a;
    fs::path dir = a.add("f", std::nullopt, "48");
    // The link's target lies outside root, in capture, and holds good input. A run or check that
    // followed the link would therefore succeed, and the refusal cannot come from a broken target.
    fs::path elsewhere = a.capture.path() / "elsewhere";
    put(elsewhere, "3 5 2 4 8");
    fs::path link = dir / "ievads.txt";
    CreateSymbolicLinkW(link.c_str(), elsewhere.c_str(), SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE);
    // GetFileAttributesW describes the link itself and not its target, so the reparse bit tells
    // whether a link was made. This one test covers both a failed call and a system that has no
    // links.
    DWORD attributes = GetFileAttributesW(link.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0)
        GTEST_SKIP() << "no symbolic links here";
    // Here the input is an ordinary file and the result a link to a directory. The row expects it
    // to be called a symbolic link, not a directory, so the link must be noticed before its target
    // is looked at.
    fs::path to_directory = a.add("g", "3 5 2 4 8");
    CreateSymbolicLinkW((to_directory / "izvads.txt").c_str(), a.capture.path().c_str(),
                        SYMBOLIC_LINK_FLAG_DIRECTORY | SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE);
    struct row {
        args words;
        std::string out;
        std::string err;
        int status;
    };
    // clang-format off
    const row rows[] = {
        {{"check", "f"}, "f: FAILED (ievads.txt is a symbolic link)\n", "gpsum: WARNING: 1 input could not be read\n",
         1},
        {{"check", "--follow-symlinks", "f"}, "f: OK\n", "", 0},
        {{"run", "f"}, "", "gpsum: f: ievads.txt is a symbolic link\ngpsum: WARNING: 1 input could not be read\n", 1},
        {{"run", "g"}, "", "gpsum: g: izvads.txt is a symbolic link\ngpsum: WARNING: 1 result was not written\n", 1},
    };
    // clang-format on
    for (const row& r : rows) {
        // The rows have no title, so the trace is the folder and the mode, for example "g run".
        SCOPED_TRACE(r.words.back() + " " + r.words.front());
        run_result got_run = a.gpsum(r.words);
        EXPECT_EQ(got_run.out, r.out);
        EXPECT_EQ(got_run.err, r.err);
        EXPECT_EQ(got_run.status, r.status);
    }
    // The 48 still in place shows that the refused run did not write 0, as a named run does for a
    // folder whose input is missing. The target keeps its bytes as well.
    EXPECT_EQ(got(dir / "izvads.txt"), "48");
    EXPECT_EQ(got(elsewhere), "3 5 2 4 8");
}

// cmd.exe hands wildcards to the program: run, check and explain expand
// them in the last component of a folder word, and a report shows the
// word's backslashes as they were typed.
TEST(windows, folder_wildcards_and_names_as_typed) {
    struct row {
        const char* what;
        args words;        // "LIST" is replaced by the list's path
        std::string list;  // the list's bytes
        std::string out;   // exact, or a part of it when part is set; "HELP" for the --help text
        bool part;
        std::string err;
        int status;
    };
    const std::string mismatch = "gpsum: WARNING: 1 result did NOT match\n";
    const std::string not_entered = "gpsum: WARNING: 1 folder could not be entered\n";
    // A check's closing line.
    auto checked = [](int ok, int failed) {
        // The noun follows the total, not either count: checked(1, 0) gives "1 folder checked: 1
        // OK, 0 FAILED", checked(1, 1) gives "2 folders checked: 1 OK, 1 FAILED".
        int n = ok + failed;
        return "gpsum: " + std::to_string(n) + (n == 1 ? " folder" : " folders") + " checked: " + std::to_string(ok) +
               " OK, " + std::to_string(failed) + " FAILED\n";
    };
    const std::string d2_fails = "d2: FAILED (has \"47\", gives \"48\")\n";
    // clang-format off
    const row rows[] = {
        {"every folder, NTFS's order, neither hidden nor system, no file", {"check", "*"}, "",
         "alpha: OK\nBeta: OK\nd1: OK\nd10: OK\n" + d2_fails + "sub: OK\n", false, mismatch + checked(5, 1), 1},
        {"? is one character", {"check", "d?"}, "", "d1: OK\n" + d2_fails, false, mismatch + checked(1, 1), 1},
        {"below a folder, as typed", {"check", "sub\\*"}, "", "sub\\x: OK\nsub\\y: OK\n", false, checked(2, 0), 0},
        {"separators after the pattern stay", {"check", "sub\\*\\", "sub/*/"}, "",
         "sub\\x\\: OK\nsub\\y\\: OK\nsub/x/: OK\nsub/y/: OK\n", false, checked(4, 0), 0},
        {"below a folder, with a slash", {"check", "sub/*"}, "", "sub/x: OK\nsub/y: OK\n", false, checked(2, 0), 0},
        {"letters in either case, names as the folder has them", {"check", "ALP*", "*A"}, "",
         "alpha: OK\nalpha: OK\nBeta: OK\n", false, checked(3, 0), 0},
        {"each word in its place", {"check", "sub", "d1*", "alpha"}, "", "sub: OK\nd1: OK\nd10: OK\nalpha: OK\n",
         false, checked(4, 0), 0},
        {"after --", {"check", "--", "d1?"}, "", "d10: OK\n", false, checked(1, 0), 0},
        {"no match: the word as it is", {"check", "d?x*"}, "", "d?x*: FAILED (No such file or directory)\n", false,
         not_entered + checked(0, 1), 1},
        {"a file is no folder", {"check", "d3*"}, "", "d3*: FAILED (No such file or directory)\n", false,
         not_entered + checked(0, 1), 1},
        {"a hidden folder is left out", {"check", "secre?"}, "", "secre?: FAILED (No such file or directory)\n", false,
         not_entered + checked(0, 1), 1},
        {"a hidden folder named", {"check", "secret"}, "", "secret: OK\n", false, checked(1, 0), 0},
        {"only the last component", {"check", "s*\\x"}, "", "s*\\x: FAILED (No such file or directory)\n", false,
         not_entered + checked(0, 1), 1},
        {"a list is not expanded", {"check", "--files-from", "LIST"}, "d?\r\n",
         "d?: FAILED (No such file or directory)\n", false, not_entered + checked(0, 1), 1},
        {"a name with a backslash, run", {"run", "sub\\none"}, "", "", false,
         "gpsum: sub\\none: No such file or directory\n" + not_entered, 1},
        {"a name with a backslash, JSON", {"run", "--json", "sub\\x"}, "",
         "{\"type\":\"folder\",\"folder\":\"sub\\\\x\",\"archive\":null,\"path\":null,\"status\":0,\"result\":\"48\",\"fault\":null,"
         "\"reason\":null,\"input\":\"ievads.txt\",\"output\":\"izvads.txt\",\"verdict\":\"ok\"}\n{\"type\":\"summary\",", true, "", 0},
        {"explain, one match", {"explain", "alp*"}, "", "  alpha\n", true, "", 0},
        {"explain, two matches", {"explain", "d?"}, "", "", false,
         "gpsum: explain takes one folder\nTry 'gpsum --help'.\n", 2},
        {"/?", {"/?"}, "", "HELP", false, "", 0},
        {"/? after a mode", {"run", "/?"}, "", "HELP", false, "", 0},
        {"/? after options", {"check", "-j2", "d?", "/?"}, "", "HELP", false, "", 0},
    };
    // clang-format on
    archive a;
    // Ten folders with a right result. "*" is to give six names: alpha, Beta, d1, d10 and sub from
    // here, and d2 from below. The three marked hidden or system stay out, and sub/x and sub/y lie
    // a level deeper. A folder added here changes the expected output of each pattern it matches.
    for (const char* name : {"alpha", "Beta", "d1", "d10", "sub", "sub/x", "sub/y", ".h", "secret", "system"})
        a.add(name, "3 5 2 4 8", "48");
    // The one wrong result, so any check whose words reach d2 ends with status 1.
    a.add("d2", "3 5 2 4 8", "47");
    // A file whose name fits "d?" and "*": it must be missing from what they expand to, and "d3*",
    // which fits nothing else, must count as no match.
    put(a.root.path() / "d3", "3 5 2 4 8");
    // The attribute is set on .h as well, because Windows does not hide a name for its leading
    // dot.
    for (const char* name : {".h", "secret"}) {
        ASSERT_TRUE(SetFileAttributesW((a.root.path() / name).c_str(), FILE_ATTRIBUTE_HIDDEN));
    }
    ASSERT_TRUE(SetFileAttributesW((a.root.path() / "system").c_str(), FILE_ATTRIBUTE_SYSTEM));
    // Taken once, and checked to be a real usage text before any row relies on it: the "HELP" rows
    // compare with this output, and would otherwise pass if --help and /? failed alike.
    run_result help = a.gpsum({"--help"});
    ASSERT_EQ(help.status, 0);
    ASSERT_NE(help.out.find("Usage: gpsum"), std::string::npos);
    // All rows share one archive, which works because none of them changes it: the run rows name
    // sub\none, which does not exist, and sub\x, whose result is 48 already. A row that ran d2
    // would turn its 47 into 48 and upset the checks after it.
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        fs::path list = a.capture.path() / "list";
        put(list, r.list);
        args words = r.words;
        for (std::string& w : words)
            if (w == "LIST") w = utf8_of(list);
        run_result got_run = a.gpsum(words);
        const std::string& out = r.out == "HELP" ? help.out : r.out;
        if (r.part) {
            EXPECT_NE(got_run.out.find(out), std::string::npos) << got_run.out;
        } else {
            EXPECT_EQ(got_run.out, out);
        }
        EXPECT_EQ(got_run.err, r.err);
        EXPECT_EQ(got_run.status, r.status);
    }
    // The checks and the explain that matched d2 must have left its wrong result as it was.
    EXPECT_EQ(got(a.root.path() / "d2" / "izvads.txt"), "47");
}

}  // namespace
}  // namespace gpsum_test
