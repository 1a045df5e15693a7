// The number reader: two successive reads on a fresh stream, the conversion
// of single texts bit for bit, the text-mode view of the file and the
// stream's file cases.
#include "numfiles/filestream.h"
#include "platform/fpu.h"
#include "support/memory_files.h"
#include "platform/process.h"
#include "numfiles/number_reader.h"
#include "numfiles/power_of_ten.h"
#include "support/reference_reader.h"
#include "ext_testing.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>
#include <filesystem>
#include "platform/dos_files.h"

namespace gpsum_test {
namespace {

// The reader's table of exact powers against the square-and-multiply it
// stands in for: the same bits, and no flag raised by either.
TEST(powers_of_ten, the_exact_ones_are_the_products) {
    // exact_powers_of_ten is both the number of exact powers and the first exponent past them, so
    // k stops one below it and the check after the loop starts right at it.
    for (int k = 0; k < gpsum::exact_powers_of_ten; ++k) {
        // The unit's exception flags are sticky. Clearing them for each k keeps a rounding at one
        // exponent from being charged to the next.
        gpsum::fpu_clear_flags();
        gpsum::extended made = gpsum::power_of_ten(k);
        EXPECT_EQ(gpsum::fpu_flags(), 0) << k;
        EXPECT_EQ(made, gpsum::exact_power_of_ten(k)) << k;
    }
    // The first that is not exact: its products round.
    gpsum::fpu_clear_flags();
    // The product itself is dropped. Only the inexact flag it leaves matters, as it shows that the
    // table could not go one power further without rounding.
    gpsum::power_of_ten(gpsum::exact_powers_of_ten);
    EXPECT_NE(gpsum::fpu_flags() & gpsum::fpu_inexact, 0);
}

// The host's file services in the current folder; the tests give full paths.
gpsum::host_files& host() {
    // Built on first use and kept until the program ends, so it outlives the streams that the
    // tests make on it as locals.
    static gpsum::host_files files;
    return files;
}

using gpsum::badbit;
using gpsum::eofbit;
using gpsum::extended;
using gpsum::failbit;

// No text in these tables reads as 777, so a target still holding it shows that nothing was
// stored. A failed read that stored +0 looks different.
const extended unread = bits(0x4008, 0xC240000000000000);  // 777: no read stored here
// The sign of a zero counts in the expected results: "-0" must give 0x8000 in the sign and
// exponent word, not this value.
const extended plus_zero = bits(0x0000, 0);
constexpr int end = gpsum::end_of_data;

class reader_test : public testing::Test {
protected:
    // The test framework builds a new fixture for each test, so no test sees a file left by
    // another. dir must stay declared before name, whose initializer calls it.
    temp_dir dir;
    std::string name = dir.file("ievads.txt");

    // Writes the bytes as the test's file and opens the stream on it. A failed ASSERT_EQ returns
    // from this helper only, so the calling test still goes on to its reads.
    void open(gpsum::filestream& stream, const std::string& bytes) {
        write_file(name, bytes);
        gpsum::open_for_reading(stream, name.c_str());
        ASSERT_EQ(stream.state, 0);
    }

    // Reads one number from a fresh stream and also demands an empty state. A number that runs up
    // to the end of the file passes, because the end is reported by the next read and not by the
    // one that reached it.
    extended read_one(const std::string& text) {
        gpsum::filestream stream(host());
        open(stream, text);
        extended target = unread;
        gpsum::read_number(stream, target);
        EXPECT_EQ(stream.state, 0) << text;
        return target;
    }
};

// first_state and second_state are the whole state word after each read, and current is the byte
// waiting after the second one.
struct two_reads_row {
    const char* text;
    extended first;
    std::uint16_t first_state;
    extended second;  // `unread` in this column means "unchanged"
    std::uint16_t second_state;
    int current;
};

// For "  -3.5e2x" the first read skips the blanks, stores -350 and stops at the x with an empty
// state; the second stores +0, sets failbit and leaves the x in place. Where the first read
// already fails, as with "- 5", the second is refused and changes neither target nor state.
TEST_F(reader_test, two_successive_reads) {
    const extended unchanged = unread;
    // clang-format off
    const two_reads_row rows[] = {
        {"12", bits(0x4002, 0xC000000000000000), 0, unchanged, eofbit | failbit, end},
        {"+7", bits(0x4001, 0xE000000000000000), 0, unchanged, eofbit | failbit, end},
        {"  -3.5e2x", bits(0xC007, 0xAF00000000000000), 0, plus_zero, failbit, 'x'},
        {"+", plus_zero, eofbit | failbit, unchanged, eofbit | failbit, end},
        {"-", plus_zero, eofbit | failbit, unchanged, eofbit | failbit, end},
        {".", plus_zero, eofbit | failbit, unchanged, eofbit | failbit, end},
        {"- 5", plus_zero, failbit, unchanged, failbit, ' '},
        {".5", bits(0x3FFE, 0x8000000000000000), 0, unchanged, eofbit | failbit, end},
        {"5.", bits(0x4001, 0xA000000000000000), 0, unchanged, eofbit | failbit, end},
        {"1e", plus_zero, eofbit | failbit, unchanged, eofbit | failbit, end},
        {"1e x", plus_zero, failbit, unchanged, failbit, ' '},
        {"1e+x", plus_zero, failbit, unchanged, failbit, 'x'},
        {"e5", plus_zero, failbit, unchanged, failbit, 'e'},
        {"--1", plus_zero, failbit, unchanged, failbit, '-'},
        {"1.2.3", bits(0x3FFF, 0x999999999999999A), 0, bits(0x3FFD, 0x999999999999999A), 0, end},
        {"5-3", bits(0x4001, 0xA000000000000000), 0, bits(0xC000, 0xC000000000000000), 0, end},
        {"1,5", bits(0x3FFF, 0x8000000000000000), 0, plus_zero, failbit, ','},
        {"0x10", plus_zero, 0, plus_zero, failbit, 'x'},
        {"-0", bits(0x8000, 0), 0, unchanged, eofbit | failbit, end},
        {"1E3", bits(0x4008, 0xFA00000000000000), 0, unchanged, eofbit | failbit, end},
        {"1e+0005", bits(0x400F, 0xC350000000000000), 0, unchanged, eofbit | failbit, end},
    };
    // clang-format on
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text);
        gpsum::filestream stream(host());
        open(stream, row.text);
        extended first = unread;
        gpsum::read_number(stream, first);
        EXPECT_EQ(first, row.first);
        EXPECT_EQ(stream.state, row.first_state);
        // The second target starts as a copy of the first result instead of the marker, so
        // "unchanged" means that it still holds the first number.
        extended second = first;
        gpsum::read_number(stream, second);
        // For "12" the second read meets the end of the data and stores nothing, so the value
        // expected here is the 12 of the first read.
        EXPECT_EQ(second, row.second == unchanged ? first : row.second);
        EXPECT_EQ(stream.state, row.second_state);
        EXPECT_EQ(gpsum::current_byte(stream), row.current);
    }
}

// count must not be negative: the cast would turn it into an enormous length.
std::string repeat(char c, int count) { return std::string(static_cast<std::size_t>(count), c); }

struct conversion_row {
    std::string text;
    extended value;
};

// The expected bits follow the reader's own roundings, not the nearest value to the text. 1e4932
// and a 1 with 4932 zeros are the same number, yet their significands end in A0 and CD, 45 units
// apart in the last place.
TEST_F(reader_test, conversion_results) {
    // The largest finite double: exponent 0x43FE - 0x3FFF = 1023 and 53 one bits. Texts beyond the
    // extended range, such as 2e4932, store this with their sign and not an infinity, while 1e4932
    // still fits and is kept.
    const extended huge_dble = bits(0x43FE, 0xFFFFFFFFFFFFF800);
    // clang-format off
    const conversion_row rows[] = {
        {"0.1", bits(0x3FFB, 0xCCCCCCCCCCCCCCCD)},
        {"123.456", bits(0x4005, 0xF6E978D4FDF3B646)},
        {"12345678901234567890123", bits(0x4048, 0xA750AD939D9C5091)},
        {"1e400", bits(0x452F, 0xDA763FC8CB9FF9E3)},
        {"1e4932", bits(0x7FFE, 0xD72CB2A95C7EF6A0)},
        {"1" + repeat('0', 4932), bits(0x7FFE, 0xD72CB2A95C7EF6CD)},
        {"2e4932", huge_dble},
        {"1e5000", huge_dble},
        {"1e99999999", huge_dble},
        {"-1e5000", bits(0xC3FE, 0xFFFFFFFFFFFFF800)},
        {"11897314953572317650e4913", bits(0x7FFE, 0xFFFFFFFFFFFFFFCA)},
        {"1e-4931", bits(0x0002, 0xBE5B66ECBCE0B7BD)},
        {"1e-4940", bits(0x0000, 0x0000000663278E62)},
        {"-1e-4940", bits(0x8000, 0x0000000663278E62)},
        {"4e-4951", bits(0x0000, 0x0000000000000001)},
        {"1e-4951", plus_zero},
        {"1e-5000", plus_zero},
        {"1e-7397", plus_zero},
        {"1e-7398", plus_zero},
        {"-1e-5000", bits(0x8000, 0)},
        {"1." + repeat('0', 4930), bits(0x3FFF, 0x800000000000001B)},
        {"1." + repeat('0', 4932), bits(0x3FFF, 0x8000000000000008)},
        // A zero stays a zero whatever its exponent.
        {"0e5000", plus_zero},
        {"-0.0e99999", bits(0x8000, 0)},
        {"0e4932", plus_zero},
        // Leading zeros cost nothing; the exponent digits stop counting at
        // the cap but are all taken.
        {"0000000000000000000000000000012", bits(0x4002, 0xC000000000000000)},
        {"0." + repeat('0', 5000) + "1e5001", bits(0x3FFF, 0x8000000000000000)},
        {"1e-" + repeat('9', 40), plus_zero},
    };
    // clang-format on
    for (const auto& row : rows) {
        // Some texts are thousands of characters long, so the trace shows just the first 40.
        SCOPED_TRACE(row.text.substr(0, 40));
        // read_one checks the state too, so these rows also fix that a text too large or too small
        // for the format leaves no error bit.
        EXPECT_EQ(read_one(row.text), row.value);
    }
}

// Each row makes three reads, and final_state is the state after the last of them.
struct text_mode_row {
    const char* name;
    std::string bytes;
    extended reads[3];  // `unread` where the read stores nothing
    std::uint16_t final_state;
};

// In the block boundary row, 510 blanks put the digits 1 and 2 on the last two bytes of the first
// 512-byte block and 345 in the next. The 1500 carriage returns fill whole blocks that yield no
// byte at all, which must not be taken for the end of the data.
TEST_F(reader_test, text_mode_view_of_the_file) {
    const extended three = bits(0x4000, 0xC000000000000000);
    const extended five = bits(0x4001, 0xA000000000000000);
    const extended seven = bits(0x4001, 0xE000000000000000);
    const extended twelve = bits(0x4002, 0xC000000000000000);
    // clang-format off
    const text_mode_row rows[] = {
        {"CR LF line ends", "3\r\n5\r\n", {three, five, unread}, eofbit | failbit},
        {"lone CR joins digits", "1\r2", {twelve, unread, unread}, eofbit | failbit},
        {"Ctrl-Z ends the data", "7\x1a" "8", {seven, unread, unread}, eofbit | failbit},
        {"Ctrl-Z first", "\x1a" "5", {unread, unread, unread}, eofbit | failbit},
        {"last byte CR", "3 5\r", {three, five, unread}, eofbit | failbit},
        {"a block of nothing but CRs", repeat('\r', 1500) + "5", {five, unread, unread}, eofbit | failbit},
        {"number across a block boundary", repeat(' ', 510) + "12345", {bits(0x400C, 0xC0E4000000000000), unread, unread}, eofbit | failbit},
    };
    // clang-format on
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        gpsum::filestream stream(host());
        open(stream, row.bytes);
        for (const extended& expected : row.reads) {
            // Set afresh for each read, so an `unread` entry in the row means that this very read
            // stored nothing.
            extended target = unread;
            gpsum::read_number(stream, target);
            EXPECT_EQ(target, expected);
        }
        EXPECT_EQ(stream.state, row.final_state);
    }
}

TEST_F(reader_test, text_after_ctrl_z_stays_unread_and_the_position_is_moved_back) {
    gpsum::filestream stream(host());
    // The Ctrl-Z lies at offset 2 + 600 = 602, past the first 512 bytes. Its literal is kept apart
    // from "8 9" because a hex escape would take the 8 as one more digit.
    open(stream, "7 " + repeat(' ', 600) +
                     "\x1a"
                     "8 9");
    extended target = unread;
    gpsum::read_number(stream, target);
    // This read skips the blanks, meets the Ctrl-Z and fails as at the end of a file, so target
    // keeps the 7 of the first read.
    gpsum::read_number(stream, target);
    EXPECT_EQ(target, bits(0x4001, 0xE000000000000000));
    EXPECT_EQ(stream.state, eofbit | failbit);
    // A seek by 0 from the current place reports the position of the handle without moving it.
    gpsum::dos::result position = host().seek(stream.handle, 0, gpsum::dos::origin::current);
    EXPECT_EQ(position.value, 602);  // on the Ctrl-Z
}

TEST_F(reader_test, a_ctrl_z_in_the_first_block_of_a_longer_file) {
    // The file is read ahead far past the Ctrl-Z: the position must still
    // land on it.
    gpsum::filestream stream(host());
    // The Ctrl-Z is at offset 2 + 98 = 100 in a file of 70105 bytes.
    open(stream, "7 " + repeat(' ', 98) + "\x1a" + "8 9 " + repeat('5', 70000));
    extended target = unread;
    gpsum::read_number(stream, target);
    gpsum::read_number(stream, target);
    EXPECT_EQ(target, bits(0x4001, 0xE000000000000000));
    EXPECT_EQ(stream.state, eofbit | failbit);
    EXPECT_EQ(host().seek(stream.handle, 0, gpsum::dos::origin::current).value, 100);
}

// Carriage returns dropped wherever the 512-byte blocks fall: a lone CR
// joins digits, CR LF is a line end, and a CR that is the last byte of a
// block goes as surely as any other.
TEST(text_mode_blocks, carriage_returns_around_block_ends) {
    // With the carriage returns dropped this reads "12 3", a line end, then "4 56", which gives
    // the four expected values.
    const std::string tail = "1\r2 3\r\n4 5\r\r6\r";
    const extended expected[] = {bits(0x4002, 0xC000000000000000), bits(0x4000, 0xC000000000000000),
                                 bits(0x4001, 0x8000000000000000), bits(0x4004, 0xE000000000000000)};
    // The carriage returns are at offsets 1, 5, 10, 11 and 13 of tail. Starts of 500, 506 and 510
    // put one on byte 511, the last of the first block; 1018 and 1022 put one on byte 1023. A
    // start of 511 puts one first in the second block.
    for (int start : {500, 505, 506, 507, 508, 509, 510, 511, 512, 1018, 1020, 1022, 1023}) {
        SCOPED_TRACE(start);
        gpsum::dos::memory_files files;
        files.files["ievads.txt"].bytes = repeat(' ', start) + tail;
        gpsum::filestream stream(files);
        gpsum::open_for_reading(stream, "ievads.txt");
        for (const extended& e : expected) {
            extended target = unread;
            gpsum::read_number(stream, target);
            EXPECT_EQ(target, e);
        }
        // Only the final carriage return is left. It is dropped as well, so this read finds the
        // end and stores nothing.
        extended target = unread;
        gpsum::read_number(stream, target);
        EXPECT_EQ(target, unread);
        EXPECT_EQ(stream.state, eofbit | failbit);
    }
}

// The digits gathered as an integer against every digit through the
// rounded steps: the same value, the same flags, the same state and the
// same byte left, over the tables' texts and random digit strings.
struct read_outcome {
    extended value;
    std::uint16_t flags;
    std::uint16_t state;
    int current;
    // The defaulted comparison takes in all members, so a member added later is compared too.
    bool operator==(const read_outcome&) const = default;
};

// Runs one read on a new in-memory file and stream, so the two readers share neither position nor
// state. files is declared before stream so that it is destroyed after it.
read_outcome read_through(const std::string& text, bool per_step) {
    gpsum::dos::memory_files files;
    files.files["ievads.txt"].bytes = text;
    gpsum::filestream stream(files);
    gpsum::open_for_reading(stream, "ievads.txt");
    extended target = unread;
    // Cleared after the opening and just before the read, so that the flags returned are those of
    // the read alone.
    gpsum::fpu_clear_flags();
    if (per_step) gpsum::read_number_per_step(stream, target);
    else gpsum::read_number(stream, target);
    std::uint16_t flags = gpsum::fpu_flags();
    return {target, flags, stream.state, gpsum::current_byte(stream)};
}

// Both readers get the same text from its first byte. The fixed texts cover the edges of the range
// and of 64 bits, and the random ones vary the digits, the point and the exponent.
TEST(reader_gathering, equals_the_per_step_reader) {
    std::vector<std::string> texts = {
        "12",
        "+7",
        "-3.5e2x",
        ".5",
        "5.",
        "1.2.3",
        "-0",
        "1E3",
        "1e+0005",
        "0.1",
        "123.456",
        "12345678901234567890123",
        "18446744073709551615",
        "18446744073709551616",
        "184467440737095516150",
        "99999999999999999999",
        "1e400",
        "1e4932",
        "2e4932",
        "11897314953572317650e4913",
        "1e-4931",
        "1e-4940",
        "4e-4951",
        "1e-5000",
        "0000000000000000000000012345678901234567890.5",
        "1." + std::string(4930, '0'),
        "1." + std::string(4932, '0'),
        "1" + std::string(4932, '0'),
    };
    // Bytes just outside '0' to '9' at each place of a run of digits, where
    // eight digits are taken at once.
    const std::string run = "12345678901234567890";
    // place runs from before the first digit to after the last, 21 places in all. '/' and ':' are
    // the neighbours of '0' and '9', and 0xB0 is '0' with its top bit set, which a test of the low
    // bits alone would take for a digit.
    for (std::size_t place = 0; place <= run.size(); ++place)
        for (char outside : {'/', ':', '@', static_cast<char>(0xB0)})
            texts.push_back(run.substr(0, place) + outside + run.substr(place));
    // The fixed seed gives the same texts on every run, so a failure can be repeated.
    std::mt19937_64 rng(20261222);
    for (int i = 0; i < 20000; ++i) {
        std::string t;
        if (rng() % 4 == 0) t += '-';
        int leading = static_cast<int>(rng() % 4);
        t.append(static_cast<std::size_t>(leading), '0');
        // Up to 60 digits, far more than the 19 or 20 that fit in 64 bits, so many texts go on
        // past the point where gathering as an integer must stop.
        int digits = 1 + static_cast<int>(rng() % 60);
        // The result lies between -1 and digits, and both ends mean no point, since d runs from 0
        // to digits - 1. With 3 digits the values are -1 to 3: 0 puts the point before the first
        // drawn digit and 2 before the last.
        int point = static_cast<int>(rng() % static_cast<std::uint64_t>(digits + 2)) - 1;
        for (int d = 0; d < digits; ++d) {
            if (d == point) t += '.';
            t += static_cast<char>('0' + rng() % 10);
        }
        // About a third of the texts get an exponent, from -40 to 39.
        if (rng() % 3 == 0) t += "e" + std::to_string(static_cast<int>(rng() % 80) - 40);
        texts.push_back(t);
    }
    int mismatches = 0;
    for (const std::string& t : texts) {
        read_outcome gathered = read_through(t, false);
        read_outcome stepped = read_through(t, true);
        if (!(gathered == stepped)) {
            ADD_FAILURE() << t.substr(0, 80) << ": " << testing::PrintToString(gathered.value) << " flags "
                          << gathered.flags << " against " << testing::PrintToString(stepped.value) << " flags "
                          << stepped.flags;
            // The test has already failed by now; stopping at ten keeps one fault from filling the
            // log with thousands of texts.
            if (++mismatches >= 10) return;
        }
    }
}

// The failed opening leaves badbit, and any state that is not empty makes the read store nothing.
// Closing a stream that holds no file adds failbit and does not clear the state.
TEST_F(reader_test, absent_file_refuses_every_read) {
    gpsum::filestream stream(host());
    gpsum::open_for_reading(stream, dir.file("absent").c_str());
    EXPECT_EQ(stream.state, badbit);
    extended target = unread;
    gpsum::read_number(stream, target);
    EXPECT_EQ(target, unread);
    gpsum::close(stream);
    EXPECT_EQ(stream.state, badbit | failbit);
}

TEST_F(reader_test, directory_is_refused) {
    gpsum::filestream stream(host());
    gpsum::open_for_reading(stream, dir.path().string().c_str());
    EXPECT_EQ(stream.state, badbit);
}

TEST_F(reader_test, read_only_file_reads_normally) {
    write_file(name, "5");
    // Takes away the owner's write permission and leaves the other bits, so an opening that asked
    // for write access would be refused to an ordinary user.
    std::filesystem::permissions(name, std::filesystem::perms::owner_write, std::filesystem::perm_options::remove);
    gpsum::filestream stream(host());
    gpsum::open_for_reading(stream, name.c_str());
    EXPECT_EQ(stream.state, 0);
    extended target = unread;
    gpsum::read_number(stream, target);
    EXPECT_EQ(target, bits(0x4001, 0xA000000000000000));
}

TEST_F(reader_test, close_clears_the_state_and_a_closed_stream_is_at_its_end) {
    gpsum::filestream stream(host());
    open(stream, "1 x 3");
    extended target = unread;
    gpsum::read_number(stream, target);
    // Fails on the x and sets failbit, which gives the close below a state to clear.
    gpsum::read_number(stream, target);
    EXPECT_EQ(stream.state, failbit);
    gpsum::close(stream);
    EXPECT_EQ(stream.state, 0);
    EXPECT_EQ(stream.handle, -1);
    // The failed read stored a zero, so the marker is put back to show that the read on the closed
    // stream stores nothing.
    target = unread;
    gpsum::read_number(stream, target);
    EXPECT_EQ(target, unread);
    EXPECT_EQ(stream.state, eofbit | failbit);
    // There is no file to close this time, so the state is kept, unlike at the first close.
    gpsum::close(stream);
    EXPECT_EQ(stream.state, eofbit | failbit);
}

TEST_F(reader_test, state_not_empty_on_entry_takes_nothing) {
    gpsum::filestream stream(host());
    open(stream, "42");
    // eofbit alone, without failbit, is enough to refuse the read, and the refusal adds no bit of
    // its own.
    stream.state = eofbit;
    extended target = unread;
    gpsum::read_number(stream, target);
    EXPECT_EQ(target, unread);
    EXPECT_EQ(stream.state, eofbit);
    // The first byte is still waiting, so the refused read did not even begin to take the number.
    EXPECT_EQ(gpsum::current_byte(stream), '4');
}

}  // namespace
}  // namespace gpsum_test
