// The result formatter: values given by their bits, and the exact text that
// reaches the output file.
#include "numfiles/filestream.h"
#include "platform/process.h"
#include "numfiles/result_formatter.h"
#include "platform/fpu.h"
#include "progression/fp_environment.h"
#include "ext_testing.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <string>

namespace gpsum_test {
namespace {

// The host's file services in the current folder; the tests give full paths.
gpsum::host_files& host() {
    // Shared by the tests in this file, and it must outlive each stream constructed on it.
    static gpsum::host_files files;
    return files;
}

using gpsum::extended;

class formatter_test : public testing::Test {
protected:
    // Has to come before name, which is built from it.
    temp_dir dir;
    std::string name = dir.file("izvads.txt");

    // Sends one value through the formatter and the real file stream, then returns what the file
    // holds. The same name is used for each call, so opening must truncate what the previous value
    // left.
    std::string written(extended value) {
        gpsum::filestream stream(host());
        gpsum::create_for_writing(stream, name.c_str());
        EXPECT_EQ(stream.state, 0);
        gpsum::put_extended(stream, value);
        gpsum::close(stream);
        EXPECT_EQ(stream.state, 0);
        return read_file(name);
    }
};

// One case of the table. In the values, the field's top bit is the sign and the rest is an
// exponent biased by 0x3FFF; the mantissa has its leading 1 written out. For 48, 0x4004 gives 2^5
// and 0xC000000000000000 gives 1.5, and 1.5 * 32 is 48.
struct format_row {
    const char* what;
    extended value;
    const char* text;
};

// Rows sit on both sides of each change of notation. Plain decimals run from 0.0001 to just below
// 16777216, and the choice is made before rounding: the value just below 16777216 prints as
// "16777216", while 16777216 itself prints as "1.677722e+07". The two ties fit neither half-up nor
// half-to-even: 0.0078125 goes up to 0.007813 and 0.0234375 goes down to 0.023437, so a change to
// the rounding arithmetic is likely to show there.
TEST_F(formatter_test, value_to_text) {
    // clang-format off
    const format_row rows[] = {
        {"0", bits(0x0000, 0), "0"},
        {"negative zero", bits(0x8000, 0), "0"},
        {"1", bits(0x3FFF, 0x8000000000000000), "1"},
        {"0.5", bits(0x3FFE, 0x8000000000000000), "0.5"},
        {"0.1", bits(0x3FFB, 0xCCCCCCCCCCCCCCCD), "0.1"},
        {"1/3", bits(0x3FFD, 0xAAAAAAAAAAAAAAAB), "0.333333"},
        {"2/3", bits(0x3FFE, 0xAAAAAAAAAAAAAAAB), "0.666667"},
        {"123.456789", bits(0x4005, 0xF6E9E03F705857B0), "123.456789"},
        {"1000", bits(0x4008, 0xFA00000000000000), "1000"},
        {"999999.5", bits(0x4012, 0xF423F80000000000), "999999.5"},
        {"1000000", bits(0x4012, 0xF424000000000000), "1000000"},
        {"9999999.9999996", bits(0x4016, 0x98967FFFFFF94A03), "10000000"},
        {"10000000", bits(0x4016, 0x9896800000000000), "10000000"},
        {"15000000", bits(0x4016, 0xE4E1C00000000000), "15000000"},
        {"12345678.9", bits(0x4016, 0xBC614EE666666666), "12345678.9"},
        {"16777215", bits(0x4016, 0xFFFFFF0000000000), "16777215"},
        {"just below 16777216", bits(0x4016, 0xFFFFFFFFFFFFFFFF), "16777216"},
        {"16777216", bits(0x4017, 0x8000000000000000), "1.677722e+07"},
        {"123456789", bits(0x4019, 0xEB79A2A000000000), "1.234567e+08"},
        {"-123456789", bits(0xC019, 0xEB79A2A000000000), "-1.234567e+08"},
        {"10^25", bits(0x4052, 0x84595161401484A0), "1e+25"},
        {"10^100", bits(0x414B, 0x924D692CA61BE758), "1e+100"},
        {"10^1000", bits(0x4CF8, 0xF38DB1F9DD3DAC05), "1e+1000"},
        {"0.0001", bits(0x3FF1, 0xD1B71758E219652C), "0.0001"},
        {"just below 0.0001", bits(0x3FF1, 0xD1B71758E219652B), "1e-04"},
        {"0.00012345678", bits(0x3FF2, 0x81742D52345C7E5D), "0.000123"},
        {"0.000999996", bits(0x3FF5, 0x83124C3B757F918E), "0.001"},
        {"2^-14", bits(0x3FF1, 0x8000000000000000), "6.103516e-05"},
        {"0.0000999999", bits(0x3FF1, 0xD1B7099A722C794D), "9.99999e-05"},
        {"0.00001", bits(0x3FEE, 0xA7C5AC471B478423), "1e-05"},
        {"-2.5", bits(0xC000, 0xA000000000000000), "-2.5"},
        {"-0.0000001", bits(0xBFE7, 0xD6BF94D5E57A42BC), "-1e-07"},
        {"0.0078125, a tie", bits(0x3FF8, 0x8000000000000000), "0.007813"},
        {"0.0234375, a tie", bits(0x3FF9, 0xC000000000000000), "0.023437"},
        {"748907.7014865", bits(0x4012, 0xB6D6BB3949E8815E), "748907.701487"},
        {"largest finite", bits(0x7FFE, 0xFFFFFFFFFFFFFFFF), "1.189731e+4932"},
        {"smallest normal", bits(0x0001, 0x8000000000000000), "3.362103e-4932"},
        {"10^-4000", bits(0x0C17, 0x9C3D73864F3805C0), "1e-4000"},
        {"2^-681", bits(0x3D56, 0x8000000000000000), "0.996719e-205"},
        {"smallest denormal", bits(0x0000, 1), "0"},
        {"largest denormal", bits(0x0000, 0x7FFFFFFFFFFFFFFF), "0"},
        {"negative denormal", bits(0x8000, 0x0000000663278E62), "-0"},
        {"48", bits(0x4004, 0xC000000000000000), "48"},
    };
    // clang-format on
    for (const auto& row : rows) {
        // The texts alone would not say which bits failed, so the row's name is added to the
        // failure message.
        SCOPED_TRACE(row.what);
        EXPECT_EQ(written(row.value), row.text);
    }
}

TEST_F(formatter_test, leaves_the_control_word_as_loaded) {
    // Bit 6 of the unit's control word is reserved and reads as 1.
    std::uint16_t loaded = gpsum::fpu_control();
    // The reserved bit is masked out of this comparison only. The test loads nothing itself, so it
    // relies on the run's control word being in the unit already.
    EXPECT_EQ(loaded & ~0x40, gpsum::run_control_word());
    // Two values, so that both ways of formatting run: 1/3 prints as plain decimals, the largest
    // finite value with an exponent.
    written(bits(0x3FFD, 0xAAAAAAAAAAAAAAAB));
    written(bits(0x7FFE, 0xFFFFFFFFFFFFFFFF));
    // Both sides were read from the unit, so here all 16 bits must agree, the reserved one
    // included.
    EXPECT_EQ(gpsum::fpu_control(), loaded);
}

TEST_F(formatter_test, a_failed_stream_gets_nothing) {
    gpsum::filestream stream(host());
    // The state is set by hand and no file is opened, so nothing but the formatter's own check of
    // the state keeps it from putting characters.
    stream.state = gpsum::badbit;
    gpsum::put_extended(stream, bits(0x4004, 0xC000000000000000));
    // Still null, which shows that the stream never got as far as having a place to put a
    // character.
    EXPECT_EQ(stream.put_pos, nullptr);
    EXPECT_EQ(stream.state, gpsum::badbit);
}

TEST_F(formatter_test, rounding_table_entries_are_doubles_widened) {
    // Entry 0 is one half: 0x3FFE is 2^-1 and the mantissa is exactly 1.
    EXPECT_EQ(gpsum::round_table(0), bits(0x3FFE, 0x8000000000000000));
    // The double nearest 5e-7 lies just below it.
    EXPECT_EQ(gpsum::round_table(6), bits(0x3FEA, 0x8637BD05AF6C6800));
}

}  // namespace
}  // namespace gpsum_test
