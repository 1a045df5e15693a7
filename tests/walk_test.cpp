// gpsum check -r over trees built here: each walk reports byte for byte as
// gpsum check does given the folders the walk should find, in the order
// it should find them.
#include "gpsum_process.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>

#include <filesystem>
#include <string>
#include <vector>

namespace gpsum_test {
namespace {

namespace fs = std::filesystem;

// A file of the tree: its path under the test's folder and its bytes; a
// path ending in '/' is an empty folder, and link, when set, makes the
// path a link to that folder instead.
struct node {
    const char* path;
    const char* bytes;
    const char* link = nullptr;
};

struct tree_row {
    const char* what;
    std::vector<node> nodes;
    const char* root;                  // the argument of -r
    std::vector<std::string> found;    // the batch folders, in walk order
    const char* problem = nullptr;     // else the first line on standard error
    bool case_sensitive_only = false;  // names or links only POSIX hosts keep
    const char* out = "";              // the standard output, with a problem
};

const char* const input = "3 5 2 4 8";

// clang-format off
const tree_row trees[] = {
    {"upper-case names", {{"t/UP/IEVADS.TXT", input}, {"t/UP/IZVADS.TXT", "48"}, {"t/mixed/Ievads.Txt", input}},
     "t", {"t/UP", "t/mixed"}},
    {"a lost input", {{"t/lost/izvads.txt", "48"}, {"t/other/notes.txt", "x"}}, "t", {"t/lost"}},
    {"two variants", {{"t/two/ievads.txt", input}, {"t/two/IEVADS.TXT", input}, {"t/amb/IEVADS.TXT", input},
                      {"t/amb/Ievads.txt", input}, {"t/amb/izvads.txt", "48"}},
     "t", {"t/amb", "t/two"}, nullptr, true},
    {"a folder in the input's place", {{"t/b/IEVADS.TXT/", ""}, {"t/b/izvads.txt", "48"}, {"t/c/ievads.txt/", ""}},
     "t", {"t/b", "t/c"}},
    {"a folder that makes the input ambiguous", {{"t/a/IEVADS.TXT", input}, {"t/a/Ievads.txt/", ""},
                                                 {"t/a/izvads.txt", "48"}},
     "t", {"t/a"}, nullptr, true},
    {"a link to a folder", {{"t/real/ievads.txt", input}, {"t/real/izvads.txt", "48"}, {"t/a-link", "", "real"}},
     "t", {"t/real"}, nullptr, true},
    {"an empty tree", {{"t/", ""}, {"t/sub/", ""}, {"t/sub/deeper/", ""}}, "t", {}},
    {"a file as the argument", {{"t", input}}, "t", {}, "gpsum: WARNING: 1 folder could not be entered", false,
     "t: FAILED (not a folder or an archive)\n"},
    {"no such folder", {{"x/", ""}}, "t", {}, "gpsum: t: No such file or directory"},
    {"nested folders", {{"t/ievads.txt", input}, {"t/a/ievads.txt", input}, {"t/a/izvads.txt", "48"},
                        {"t/a/b/c/ievads.txt", "1 2 1 1 1"}, {"t/a/b/c/izvads.txt", "1"}, {"t/a/z/izvads.txt", "7"}},
     "t/", {"t/", "t/a", "t/a/b/c", "t/a/z"}},
    {"byte order", {{"t/b/ievads.txt", input}, {"t/a/ievads.txt", input}, {"t/_/ievads.txt", input},
                    {"t/Z/ievads.txt", input}, {"t/B1/ievads.txt", input}, {"t/a0/ievads.txt", input}},
     "t", {"t/B1", "t/Z", "t/_", "t/a", "t/a0", "t/b"}},
    {"byte order past ASCII", {{"t/\xc3\xa9/ievads.txt", input}, {"t/e/ievads.txt", input}, {"t/f/ievads.txt", input},
                               {"t/E/ievads.txt", input}},
     "t", {"t/E", "t/e", "t/f", "t/\xc3\xa9"}, nullptr, true},
};
// clang-format on

void build(const fs::path& root, const tree_row& row) {
    for (const node& n : row.nodes) {
        std::string path = n.path;
        fs::path at = root / fs::u8path(path);
        if (n.link != nullptr) {
            fs::create_directories(at.parent_path());
            fs::create_directory_symlink(n.link, at);
        } else if (path.back() == '/') {
            fs::create_directories(at);
        } else {
            fs::create_directories(at.parent_path());
            write_file(at.string(), n.bytes);
        }
    }
}

// A folder as the walk names it: the root as given, then what it found
// joined by the host's separator (a backslash on Windows).
std::string as_walked(const std::string& found, const std::string& root) {
    std::string name = found;
#ifdef _WIN32
    std::replace(name.begin() + static_cast<std::ptrdiff_t>(root.size()), name.end(), '/', '\\');
#else
    (void)root;
#endif
    return name;
}

run_result without_cr(run_result r) {
#ifdef _WIN32
    for (std::string* text : {&r.out, &r.err}) std::erase(*text, '\r');
#endif
    return r;
}

TEST(walk, reports_as_check_does_on_the_folders_found) {
    for (const tree_row& row : trees) {
        SCOPED_TRACE(row.what);
#ifdef _WIN32
        if (row.case_sensitive_only) continue;
#endif
        temp_dir root;
        temp_dir capture;
        build(root.path(), row);
        std::string list = capture.file("list");
        std::string entries;
        for (const std::string& f : row.found) entries += as_walked(f, row.root) + '\0';
        write_file(list, entries);
        run_result expected = without_cr(
            run_gpsum(root.path().string(), capture, {"check", "-0", "--files-from", list}));
        for (const char* jobs : {"-j1", "-j4"}) {
            SCOPED_TRACE(jobs);
            run_result got = without_cr(run_gpsum(root.path().string(), capture, {"check", jobs, "-r", row.root}));
            if (row.problem != nullptr) {
                EXPECT_EQ(got.status, 1);
                EXPECT_EQ(got.out, row.out);
                EXPECT_EQ(got.err.substr(0, got.err.find('\n')), row.problem);
                continue;
            }
            EXPECT_EQ(got.status, expected.status);
            EXPECT_EQ(got.out, expected.out);
            EXPECT_EQ(got.err, expected.err);
        }
    }
}

// The walk takes a folder by its izvads.txt alone so that a lost input
// shows; run -r reports it and keeps the result it holds, where a run of
// the folder named, as the bare run, writes 0 over it.
TEST(walk, run_keeps_the_result_of_a_folder_whose_input_cannot_be_opened) {
    temp_dir root;
    temp_dir capture;
    // clang-format off
    build(root.path(), {"", {{"t/lost/izvads.txt", "48"}, {"t/dir/ievads.txt/", ""}, {"t/dir/izvads.txt", "48"},
                             {"t/ok/ievads.txt", input}, {"t/ok/izvads.txt", "47"}}, "t", {}});
    // clang-format on
    const std::string sep = as_walked("t/", "t");
    for (const char* jobs : {"-j1", "-j4"}) {
        SCOPED_TRACE(jobs);
        run_result got = without_cr(run_gpsum(root.path().string(), capture, {"run", jobs, "-r", "t"}));
        EXPECT_EQ(got.status, 1);
        EXPECT_EQ(got.out, "");
        EXPECT_EQ(got.err, "gpsum: t" + sep.substr(1) + "dir: ievads.txt: Is a directory\n" + "gpsum: t" +
                               sep.substr(1) + "lost: ievads.txt: No such file or directory\n" +
                               "gpsum: WARNING: 2 inputs could not be read\n"
                               "gpsum: 3 folders run: 1 written, 0 stopped, 2 not written\n");
        EXPECT_EQ(read_file((root.path() / "t" / "lost" / "izvads.txt").string()), "48");
        EXPECT_EQ(read_file((root.path() / "t" / "dir" / "izvads.txt").string()), "48");
        EXPECT_EQ(read_file((root.path() / "t" / "ok" / "izvads.txt").string()), "48");
        write_file((root.path() / "t" / "ok" / "izvads.txt").string(), "47");
    }
#ifndef _WIN32
    // Two inputs in other cases: not opened, and the result kept.
    build(root.path(),
          {"", {{"t/amb/IEVADS.TXT", input}, {"t/amb/Ievads.txt", input}, {"t/amb/izvads.txt", "48"}}, "t", {}});
    run_result amb = run_gpsum(root.path().string(), capture, {"run", "--json", "-r", "t/amb"});
    EXPECT_NE(amb.out.find("\"reason\":\"ievads.txt is ambiguous: IEVADS.TXT Ievads.txt\""), std::string::npos)
        << amb.out;
    EXPECT_NE(amb.out.find("\"result\":null"), std::string::npos) << amb.out;
    EXPECT_EQ(read_file((root.path() / "t" / "amb" / "izvads.txt").string()), "48");
#endif
    // Named, the folder is run as the bare run runs it.
    run_result named = run_gpsum((root.path() / "t").string(), capture, {"run", "lost"});
    EXPECT_EQ(named.status, 1);
    EXPECT_EQ(read_file((root.path() / "t" / "lost" / "izvads.txt").string()), "0");
}

}  // namespace
}  // namespace gpsum_test
