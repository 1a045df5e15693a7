// The folder's policy as the layers over a folder hand it on or answer for
// it, and as the run and its streams use it: the interrupt hold from the
// truncation to the close, the refusal, and what the streams report.
#include "jobs/capture_files.h"
#include "jobs/lost_input_guard.h"
#include "numfiles/filestream.h"
#include "platform/folder_policy.h"
#include "progression/run.h"
#include "support/memory_files.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace gpsum_test {
namespace {

namespace dos = gpsum::dos;
using call = dos::memory_files::call;

// A folder's services over memory that are their own policy and note, in
// order, the calls that make or empty a file and every call of the policy.
class noting_folder final : public dos::forwarding_files, public dos::folder_policy {
public:
    explicit noting_folder(dos::memory_files& files) : forwarding_files(files) {}

    // Services and policy append to this one list, so a test can compare the order of a hold
    // against the file calls around it, not just their number.
    std::vector<std::string> calls;

    // The call is noted before it is forwarded, so a refused open still appears in the list. Reads
    // and attribute queries are not noted here, which is why the expected lists below show none.
    dos::result open(const char* name, dos::access mode) override {
        calls.push_back(std::string("open ") + name + (mode == dos::access::read_only ? " r" : " w"));
        return folder_.open(name, mode);
    }
    dos::result create(const char* name) override {
        calls.push_back(std::string("create ") + name);
        return folder_.create(name);
    }
    // A DOS write of zero bytes sets the file's length to the current position, so right after an
    // open it empties the file. It is noted under its own name to keep it apart from a write of
    // data.
    dos::result write(std::int16_t handle, const void* buffer, std::uint16_t count) override {
        calls.push_back(count == 0 ? "truncate" : "write");
        return folder_.write(handle, buffer, count);
    }
    dos::result close(std::int16_t handle) override {
        calls.push_back("close");
        return folder_.close(handle);
    }
    // The folder answers as its own policy, so holds and releases made through it land in the same
    // list as the file calls.
    dos::folder_policy& policy() override { return *this; }
    int folder_refusal() const override { return refusal; }
    void refuse_folder(int error) override {
        calls.push_back("refuse " + std::to_string(error));
        refusal = error;
    }
    void hold_interrupts() override { calls.push_back("hold"); }
    void release_interrupts() override { calls.push_back("release"); }
    // The handle is ignored and nothing is locked, so a test may pass a number that was never
    // opened. The length and time below are likewise fixed answers.
    dos::result lock_for_reading(std::int16_t) override {
        calls.push_back("lock");
        return dos::success(0);
    }
    bool length_of(std::int16_t, std::int64_t& length) override {
        calls.push_back("length");
        length = 1;
        return true;
    }
    bool modified_time(std::int16_t, dos::file_time& time) override {
        calls.push_back("time");
        time = {1, 2};
        return true;
    }

    // Public so that a test can reset it between layers; otherwise a refusal from one pass would
    // still be reported in the next.
    int refusal = dos::error_none;
};

using calls = std::vector<std::string>;

TEST(run_policy, interrupts_are_held_from_the_truncation_or_creation_to_the_close) {
    struct row {
        std::string name;
        bool output_exists;
        calls expected;
    };
    // An existing output is opened before the hold, because opening alone leaves its old bytes in
    // place; the hold must come before the truncation. A missing output is held before create,
    // which already changes the folder. In both rows the release follows the close.
    const row rows[] = {
        {"izvads.txt made",
         false,
         {"open ievads.txt r", "close", "hold", "create izvads.txt", "write", "close", "release"}},
        {"izvads.txt emptied",
         true,
         {"open ievads.txt r", "close", "open izvads.txt w", "hold", "truncate", "write", "close", "release"}},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        dos::memory_files files;
        files.files["ievads.txt"].bytes = "3 5 2 4 8";
        // The entry is added only for the second row, because its presence decides whether the run
        // empties the file or creates it.
        if (r.output_exists) files.files["izvads.txt"].bytes = "older";
        noting_folder folder(files);
        gpsum::outcome o = gpsum::run(folder);
        EXPECT_EQ(o.status, 0);
        EXPECT_EQ(folder.calls, r.expected);
        EXPECT_EQ(files.files["izvads.txt"].bytes, "48");
    }
}

TEST(run_policy, a_hold_is_given_back_when_the_output_is_not_opened_after_all) {
    dos::memory_files files;
    files.files["ievads.txt"].bytes = "3 5 2 4 8";
    // The number counts calls of that kind from 1, so this refuses the first create.
    files.fail({call::create, 1, dos::error_access_denied});
    noting_folder folder(files);
    gpsum::outcome o = gpsum::run(folder);
    EXPECT_EQ(o.status, 1);
    EXPECT_EQ(o.output, gpsum::output_fate::not_openable);
    EXPECT_EQ(o.output_seen.open_error, dos::error_access_denied);
    // No handle was obtained, so there is no write or close, but the release must still follow the
    // hold or interrupts would stay held after the run.
    EXPECT_EQ(folder.calls, (calls{"open ievads.txt r", "close", "hold", "create izvads.txt", "release"}));
}

// Each layer answers the whole policy: the capture holds nothing for its
// stand-in but hands on the rest, the guard hands on all of it and adds a
// lost input to the refusal.
TEST(layer_policy, each_layer_answers_every_call) {
    dos::memory_files files;
    noting_folder folder(files);
    gpsum::cli::capture_files capture(folder);
    gpsum::cli::lost_input_guard guard(folder, true);
    // The casts give both pointers one type, without which the braced list would not deduce an
    // element type for the loop.
    for (dos::file_services* layer :
         {static_cast<dos::file_services*>(&capture), static_cast<dos::file_services*>(&guard)}) {
        // Both layers sit over the same folder, so its notes and refusal are reset before each
        // pass.
        folder.calls.clear();
        folder.refusal = dos::error_none;
        dos::folder_policy& policy = layer->policy();
        std::int64_t length = 0;
        policy.hold_interrupts();
        policy.release_interrupts();
        policy.lock_for_reading(5);
        EXPECT_TRUE(policy.length_of(5, length));
        dos::file_time time;
        EXPECT_TRUE(policy.modified_time(5, time));
        EXPECT_EQ(time.seconds, 1);
        policy.refuse_folder(dos::error_fifo);
        // The refusal went down to the folder and is read back up through the layer, which checks
        // both directions.
        EXPECT_EQ(policy.folder_refusal(), dos::error_fifo);
        // 257 is the numeric value of error_fifo as the folder writes it. The capture's list lacks
        // only the hold and release.
        calls expected = layer == &capture ? calls{"lock", "length", "time", "refuse 257"}
                                           : calls{"hold", "release", "lock", "length", "time", "refuse 257"};
        EXPECT_EQ(folder.calls, expected);
    }
    // The guard's own refusal: an input a walk found that would not open.
    folder.refusal = dos::error_none;
    // The memory files are empty, so this open fails with file not found, and the guard remembers
    // it.
    EXPECT_FALSE(guard.open("ievads.txt", dos::access::read_only).ok());
    EXPECT_EQ(guard.policy().folder_refusal(), dos::error_file_not_found);
    // The guard keeps the lost input to itself: its own policy reports it, while the folder below
    // still has no refusal.
    EXPECT_EQ(folder.folder_refusal(), dos::error_none);
}

TEST(stream_reports, opening_and_closing_say_what_they_met) {
    struct row {
        std::string name;
        dos::memory_files::file output;
        // Faults count calls by kind. The truncation is the first write and the data the second,
        // so {write, 1} fails the opening while {write, 2} lets it succeed and fails later.
        std::vector<dos::memory_files::fault> faults;
        int error;
        // What the look at the existing file returned, kept even when the opening then fails:
        // archive and read-only together for the read-only file, but 0 when the look itself was
        // refused.
        std::uint16_t found_attributes;
        bool opened;
        bool write_failed;
        bool close_failed;
    };
    const std::uint16_t archive = dos::attribute_archive;
    const row rows[] = {
        {"an existing file", {"older"}, {}, dos::error_none, archive, true, false, false},
        {"a read-only file",
         {"older", true},
         {},
         dos::error_access_denied,
         archive | dos::attribute_read_only,
         false,
         false,
         false},
        {"a directory", {"", false, true}, {}, dos::error_access_denied, dos::attribute_directory, false, false, false},
        {"the look refused",
         {"older"},
         {{call::get_attributes, 1, dos::error_general_failure}},
         dos::error_general_failure,
         0,
         false,
         false,
         false},
        {"the truncation refused",
         {"older"},
         {{call::write, 1, dos::error_access_denied}},
         dos::error_access_denied,
         archive,
         false,
         false,
         false},
        {"the write refused",
         {"older"},
         {{call::write, 2, dos::error_general_failure}},
         dos::error_none,
         archive,
         true,
         true,
         false},
        {"the close refused",
         {"older"},
         {{call::close, 1, dos::error_general_failure}},
         dos::error_none,
         archive,
         true,
         false,
         true},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        dos::memory_files files;
        files.files["izvads.txt"] = r.output;
        for (const dos::memory_files::fault& f : r.faults) files.fail(f);
        gpsum::filestream stream(files);
        gpsum::write_opening opening = gpsum::create_for_writing(stream, "izvads.txt");
        EXPECT_EQ(opening.error, r.error);
        EXPECT_EQ(opening.found_attributes, r.found_attributes);
        // This stays false in the rows that open as well; the hold itself is checked through the
        // noting folder above.
        EXPECT_FALSE(opening.holding);
        EXPECT_EQ(stream.state == 0, r.opened);
        // The block is put and the stream closed even where the opening failed. Those rows expect
        // both failure flags false, so an unopened stream reports no second error.
        gpsum::put_block(stream, "48", 2);
        gpsum::closing closed = gpsum::close(stream);
        // The two flags are independent: a refused write leaves close_failed false, and a refused
        // close leaves write_failed false.
        EXPECT_EQ(closed.write_failed, r.write_failed);
        EXPECT_EQ(closed.close_failed, r.close_failed);
    }
    dos::memory_files files;
    gpsum::filestream stream(files);
    EXPECT_EQ(gpsum::open_for_reading(stream, "ievads.txt"), dos::error_file_not_found);
    EXPECT_EQ(stream.state, gpsum::badbit);
}

TEST(run_reports, a_refused_read_and_the_text_delivered_reach_the_outcome) {
    // The input is 6 + 5 + 600 + 3 = 614 bytes, long enough that a second block of 512 bytes has
    // to be read.
    const std::string input = "5\r\n5\r\n2 4 8" + std::string(600, ' ') + "9 7";
    dos::memory_files files;
    files.files["ievads.txt"].bytes = input;
    gpsum::outcome whole = gpsum::run(files);
    EXPECT_FALSE(whole.input_seen.read_error);
    // The count is of text after each CR LF pair becomes one character, so the 614 bytes give 612.
    EXPECT_EQ(whole.input_seen.delivered, 4u + 5u + 600u + 3u);
    // The first block gives 4 text bytes of the two lines, three members
    // and 501 blanks; the read of the next is refused.
    dos::memory_files failing;
    failing.files["ievads.txt"].bytes = input;
    failing.fail({call::read, 2, dos::error_general_failure});
    gpsum::outcome cut = gpsum::run(failing);
    EXPECT_TRUE(cut.input_seen.read_error);
    // The first 512 bytes hold 6 + 5 + 501, and dropping two carriage returns leaves 4 + 5 + 501 =
    // 510.
    EXPECT_EQ(cut.input_seen.delivered, 510u);
    // The run fails although all three members arrived in the first block, so a refused read is
    // not taken for the end of the input.
    EXPECT_EQ(cut.status, 1);
}

}  // namespace
}  // namespace gpsum_test
