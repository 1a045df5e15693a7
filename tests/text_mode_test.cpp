// The text-mode step's one rule, read and located: a text byte is found in
// the file where text_read took it from, and text_length counts what
// text_read delivers.
#include "numfiles/text_mode.h"
#include "support/memory_files.h"

#include <gtest/gtest.h>

#include <string>

namespace gpsum_test {
namespace {

namespace dos = gpsum::dos;

// The EXPECT records a failed open without stopping the test, so the handle is returned either
// way.
std::int16_t open_input(dos::memory_files& files, const std::string& bytes) {
    files.files["ievads.txt"].bytes = bytes;
    dos::result opened = files.open("ievads.txt", dos::access::read_only);
    EXPECT_TRUE(opened.ok());
    return static_cast<std::int16_t>(opened.value);
}

// text_offset counts bytes as text_read delivers them, while offset is a position in the raw file.
// byte is -1 where the data simply ends, and 26 with ctrl_z set where a Ctrl-Z ends it.
struct place_case {
    std::string name;
    std::string bytes;
    std::uint64_t text_offset;
    std::uint64_t offset;
    int byte;
    bool ctrl_z;
};

// In "3 5\r\n2" the carriage return is dropped, so text byte 4 is the 2 at file offset 5. The two
// long rows put the wanted byte past the first 512-byte block, once after nothing but carriage
// returns and once just after a block that ends in one.
TEST(locate_text_byte, finds_the_file_byte_a_text_byte_came_from) {
    const place_case cases[] = {
        {"plain", "3 5 2", 2, 2, '5', false},
        {"after a cr lf", "3 5\r\n2", 4, 5, '2', false},
        {"a run of carriage returns", "ab\r\r\rcd", 2, 5, 'c', false},
        {"the end of the file", "ab", 2, 2, -1, false},
        {"a ctrl-z ends the data",
         "ab\x1a"
         "cd",
         2, 2, 26, true},
        {"a ctrl-z before the offset",
         "a\x1a"
         "bcd",
         3, 1, 26, true},
        {"blocks of carriage returns only", std::string(600, '\r') + "x", 0, 600, 'x', false},
        {"the first byte of the second block", std::string(511, 'a') + "\rb", 511, 512, 'b', false},
        {"an empty file", "", 0, 0, -1, false},
    };
    for (const place_case& c : cases) {
        SCOPED_TRACE(c.name);
        dos::memory_files files;
        std::int16_t handle = open_input(files, c.bytes);
        gpsum::raw_place at = gpsum::locate_text_byte(files, handle, c.text_offset);
        EXPECT_EQ(at.offset, c.offset);
        EXPECT_EQ(at.byte, c.byte);
        EXPECT_EQ(at.ctrl_z, c.ctrl_z);
        // Locating must leave the handle without an end mark, even in the rows where the search
        // ran into the end. The fake also answers true for a handle it does not hold, so this
        // fails if the handle was closed.
        EXPECT_FALSE(files.end_of_data(handle));
    }
}

TEST(locate_text_byte, a_refused_read_ends_the_data_where_the_blocks_before_it_ended) {
    dos::memory_files files;
    std::int16_t handle = open_input(files, std::string(700, 'a'));
    // The first read delivers 512 bytes and the second, which would hold text byte 600, is
    // refused. The place found is therefore offset 512 with no byte, as at an ordinary end of
    // file.
    files.fail({dos::memory_files::call::read, 2, dos::error_general_failure});
    gpsum::raw_place at = gpsum::locate_text_byte(files, handle, 600);
    EXPECT_EQ(at.offset, 512u);
    EXPECT_EQ(at.byte, -1);
}

// Every byte but the Ctrl-Z, next to carriage returns at every place of a
// word: 0x0C, 0x0E, 0x8D and the rest are no carriage return.
std::string every_byte() {
    // Two rounds of 255 values give 510 bytes, Ctrl-Z being left out because it would end the data
    // early.
    std::string bytes;
    for (int repeat = 0; repeat < 2; ++repeat)
        for (int b = 0; b < 256; ++b)
            if (b != 26) bytes += static_cast<char>(b);
    // The step of 7 is odd, so the insertion points run through all the positions of a 4- or
    // 8-byte word.
    for (std::size_t at = 3; at < bytes.size(); at += 7) bytes.insert(at, "\r");
    // The insertions push the string past 512 bytes; the cut brings it back to one block, with the
    // first round of values still whole.
    return bytes.substr(0, 512);
}

// The expected count is not written down but taken from text_read on the same bytes, so the two
// must agree on carriage returns and Ctrl-Z. For "a\rb\rc\r" both should come to 3.
TEST(text_length, counts_what_text_read_delivers_of_a_block) {
    const std::string blocks[] = {"",
                                  "3 5 2",
                                  "\r\n\r\n",
                                  "a\rb\rc\r",
                                  "ab\x1a\r\rcd",
                                  "\x1a",
                                  "\r\r\rx\x1a",
                                  every_byte(),
                                  every_byte().substr(0, 300) + "\x1a\r\r"};
    for (const std::string& block : blocks) {
        SCOPED_TRACE(block);
        dos::memory_files files;
        std::int16_t handle = open_input(files, block);
        unsigned char text[512];
        // Summed over reads until one delivers nothing, so the total does not depend on how
        // text_read splits the data.
        unsigned delivered = 0;
        while (unsigned got = gpsum::text_read(files, handle, text, sizeof text)) delivered += got;
        EXPECT_EQ(gpsum::text_length(reinterpret_cast<const unsigned char*>(block.data()),
                                     static_cast<unsigned>(block.size())),
                  delivered);
    }
}

}  // namespace
}  // namespace gpsum_test
