// gpsum_compute and gpsum_explain over the corpus, held byte for byte
// against the gpsum command run in a folder holding the same ievads.txt:
// its status, izvads.txt, standard error and explain --json record.
#include "gpsum.h"
#include "gpsum_process.h"
#include "library_corpus.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

namespace gpsum_test {
namespace {

struct command_run {
    run_result bare;     // gpsum alone in the folder
    std::string output;  // izvads.txt after it, "" when none
    bool output_made = false;
    run_result explained;  // gpsum explain --json FOLDER
    std::string folder;
};

command_run run_command(const corpus_input& c) {
    temp_dir work, capture;
    if (c.bytes) write_file(work.file("ievads.txt"), *c.bytes);
    command_run r;
    r.folder = work.path().string();
    r.explained = run_gpsum(r.folder, capture, {"explain", "--json", r.folder});
    r.bare = run_gpsum(r.folder, capture);
    r.output_made = std::filesystem::exists(work.file("izvads.txt"));
    if (r.output_made) r.output = read_file(work.file("izvads.txt"));
    return r;
}

int fault_of(const std::string& err) {
    if (err.empty()) return GPSUM_FAULT_NONE;
    if (err.find(": Domain.") != std::string::npos) return GPSUM_FAULT_DOMAIN;
    if (err.find(": Divide by 0.") != std::string::npos) return GPSUM_FAULT_DIVIDE_BY_ZERO;
    if (err.find(": Overflow.") != std::string::npos) return GPSUM_FAULT_OVERFLOW;
    return GPSUM_FAULT_OTHER;
}

gpsum_outcome compute(const corpus_input& c) {
    gpsum_outcome o;
    std::memset(&o, 0x55, sizeof o);
    const char* data = c.bytes ? c.bytes->data() : nullptr;
    EXPECT_EQ(gpsum_compute(data, c.bytes ? c.bytes->size() : 0, &o), GPSUM_OK);
    return o;
}

TEST(library_compute, gives_the_commands_bytes) {
    for (const corpus_input& c : library_corpus()) {
        SCOPED_TRACE(c.name);
        command_run command = run_command(c);
        gpsum_outcome o = compute(c);
        EXPECT_EQ(o.status, command.bare.status);
        EXPECT_EQ(std::string(o.stop_lines), command.bare.err);
        EXPECT_EQ(o.fault, fault_of(command.bare.err));
        // The command writes the result's text and nothing else; a stop
        // leaves no file and no text.
        EXPECT_EQ(std::string(o.text), command.output);
        EXPECT_EQ(o.status == 3, !command.output_made);
        EXPECT_EQ(std::string(o.input_name), "ievads.txt");
        EXPECT_EQ(std::string(o.output_name), "izvads.txt");
        if (o.status == 0) {
            EXPECT_EQ(o.verdict, GPSUM_VERDICT_OK);
            EXPECT_EQ(std::string(o.reason), "");
        } else {
            EXPECT_EQ(o.verdict, o.status == 3 ? GPSUM_VERDICT_STOPS : GPSUM_VERDICT_INPUT_UNREADABLE);
            EXPECT_NE(std::string(o.reason), "");
        }
        if (o.status == 3) {
            EXPECT_NE(std::string(o.fault_name), "");
            EXPECT_EQ("Floating point error: " + std::string(o.fault_name) + ".\r\n",
                      command.bare.err.substr(0, command.bare.err.find('\n') + 1));
        } else {
            EXPECT_EQ(std::string(o.fault_name), "");
        }
    }
}

TEST(library_compute, explains_as_the_command_does) {
    for (const corpus_input& c : library_corpus()) {
        SCOPED_TRACE(c.name);
        command_run command = run_command(c);
        char* json = reinterpret_cast<char*>(1);
        ASSERT_EQ(gpsum_explain(c.bytes ? c.bytes->data() : nullptr, c.bytes ? c.bytes->size() : 0, &json), GPSUM_OK);
        ASSERT_NE(json, nullptr);
        // The command's record names its folder; the library's has none.
        std::string expected = command.explained.out;
        std::string named = "{\"type\":\"folder\",\"folder\":\"" + command.folder + "\"";
        ASSERT_EQ(expected.compare(0, named.size(), named), 0) << expected;
        expected = "{\"type\":\"folder\",\"folder\":\"\"" + expected.substr(named.size());
        ASSERT_FALSE(expected.empty());
        expected.pop_back();  // the line feed
        EXPECT_EQ(std::string(json), expected);
        gpsum_free(json);
    }
}

}  // namespace
}  // namespace gpsum_test
