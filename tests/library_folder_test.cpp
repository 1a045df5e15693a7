// gpsum_run, gpsum_check and gpsum_explain_folder on folders on disk, held
// against `gpsum run --json`, `gpsum check --json` and `gpsum explain
// --json` on twins of the same folders: each record the library fills is
// written out as the command's JSON line and compared whole.
#include "gpsum.h"
#include "gpsum_process.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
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

std::string json_or_null(const char* text) { return text[0] != '\0' ? json(text) : "null"; }

std::string common_fields(const std::string& folder, const gpsum_outcome& o) {
    return "{\"folder\":" + json(folder) + ",\"archive\":null,\"path\":null,\"status\":" + std::to_string(o.status) +
           ",\"result\":" + json_or_null(o.text) + ",\"fault\":" + json_or_null(o.fault_name) +
           ",\"reason\":" + json_or_null(o.reason) + ",\"input\":" + json(o.input_name) +
           ",\"output\":" + json(o.output_name);
}

std::string verdict_field(const gpsum_outcome& o) {
    const char* name = gpsum_verdict_name(o.verdict);
    return ",\"verdict\":\"" + std::string(name != nullptr ? name : "?") + "\"}\n";
}

std::string run_line(const std::string& folder, const gpsum_outcome& o) {
    return common_fields(folder, o) + verdict_field(o);
}

std::string check_line(const std::string& folder, const gpsum_check_outcome& c) {
    std::string line = common_fields(folder, c.run);
    line += std::string(",\"ok\":") + (c.ok ? "true" : "false");
    line += ",\"expected\":" + (c.expected_known ? json(std::string(c.expected, c.expected_length)) : "null");
    line += ",\"found\":" + (c.found_known ? json(std::string(c.found, c.found_length)) : "null");
    line += ",\"found_size\":" + (c.found_known ? std::to_string(c.found_size) : "null");
    return line + verdict_field(c.run);
}

// A folder as a case lays it out, in a directory of its own.
struct folder_case {
    std::string name;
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
    {"not there", [](const fs::path& f) { fs::remove(f); }},
};
// clang-format on

// Twin folders laid out alike: one for the library, one for the command.
struct twins {
    temp_dir top, capture;
    fs::path library = top.path() / "library";
    fs::path command = top.path() / "command";
    explicit twins(const folder_case& c) {
        for (const fs::path& f : {library, command}) {
            fs::create_directory(f);
            c.lay_out(f);
        }
    }
    run_result run_command(const std::string& mode) {
        return run_gpsum(top.path().string(), capture, {mode, "--json", command.string()});
    }
};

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
        EXPECT_EQ(run_line(t.command.string(), o), r.out);
        EXPECT_EQ(file_or_none(t.library / "izvads.txt"), file_or_none(t.command / "izvads.txt"));
        EXPECT_EQ(std::string(o.stop_lines).empty(), o.status != 3);
    }
}

TEST(library_folders, check_as_the_command) {
    for (const folder_case& c : folder_cases) {
        SCOPED_TRACE(c.name);
        twins t(c);
        gpsum_check_outcome k;
        ASSERT_EQ(gpsum_check(t.library.c_str(), &k), GPSUM_OK);
        run_result r = t.run_command("check");
        EXPECT_EQ(check_line(t.command.string(), k), r.out);
        EXPECT_EQ(k.ok, r.status == 0 ? 1 : 0);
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
        std::string named = "{\"folder\":" + json(t.library.string());
        ASSERT_EQ(library.compare(0, named.size(), named), 0) << library;
        EXPECT_EQ("{\"folder\":" + json(t.command.string()) + library.substr(named.size()) + "\n", command);
    }
}

// A check's fields one by one, for what each case means.
TEST(library_folders, check_verdicts) {
    struct row {
        const char* name;
        int verdict;
        int ok;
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
        ASSERT_NE(c, nullptr);
        twins t(*c);
        gpsum_check_outcome k;
        ASSERT_EQ(gpsum_check(t.library.c_str(), &k), GPSUM_OK);
        EXPECT_EQ(k.run.verdict, w.verdict);
        EXPECT_EQ(k.ok, w.ok);
        EXPECT_EQ(std::string(k.found, k.found_length), w.found);
        EXPECT_EQ(k.found_known ? k.found_size : -1, w.found[0] != '\0' ? static_cast<long long>(strlen(w.found)) : -1);
    }
}

// A file given as the folder: the library reads no archives, so it is no
// folder (the command looks inside it for an archive first).
TEST(library_folders, a_file_is_no_folder) {
    temp_dir top;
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
